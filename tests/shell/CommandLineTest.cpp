// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// The program as it is started over a terminal without any display.
struct ProgramRun {
    int exitCode = -1;
    QString out;
    QString err;
};

ProgramRun runWithoutDisplay(const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        environment.remove(QString::fromLatin1(name));
    }
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TARVIX_BINARY_DIR "/tarvix"), arguments);
    if (!process.waitForFinished(60000)) {
        return {};
    }
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

}  // namespace

TEST(CommandLine, WorksWithoutADisplay) {
    if (!QFile::exists(QStringLiteral(TARVIX_BINARY_DIR "/tarvix"))) {
        GTEST_SKIP() << "the program is not built";
    }
    QTemporaryDir dir;
    const QString missingFolder = dir.filePath("new/config");
    QFile recipe(dir.filePath("recipe.txt"));
    ASSERT_TRUE(recipe.open(QIODevice::WriteOnly));
    recipe.write("expect Edit41 40\n");
    recipe.close();
    struct Case {
        QStringList arguments;
        int exitCode;
        const char* inOut;
        const char* inErr;
    };
    const Case cases[] = {
        {{"--help"}, 0, "--bus <URI>", ""},
        {{"-h"}, 0, "--language <LANG>", ""},
        {{"--version"}, 0, "tarvix 1.1", ""},
        {{"--bus", "carrier-pigeon"}, 2, "", "carrier-pigeon"},
        {{"--help"}, 0, "--database <PATH|URL>", ""},
        {{"--database", "postgresql://lab@server"}, 2, "", "no database name"},
        {{"--database", "postgresql://lab:secret@server/tarvix"}, 2, "", "~/.pgpass"},
        {{"--bus", "sim", "--config-dir", dir.path()}, 2, "", "no display"},
        {{"--script", recipe.fileName(), "--config-dir", missingFolder}, 0, "", ""},
    };
    for (const Case& c : cases) {
        const ProgramRun run = runWithoutDisplay(c.arguments);
        const std::string what = c.arguments.join(' ').toStdString();
        EXPECT_EQ(run.exitCode, c.exitCode) << what << "\n" << run.err.toStdString();
        EXPECT_TRUE(run.out.contains(QString::fromLatin1(c.inOut))) << what;
        EXPECT_TRUE(run.err.contains(QString::fromLatin1(c.inErr))) << what;
    }
    EXPECT_TRUE(QFile::exists(missingFolder + "/Parameters.dat"));
}
