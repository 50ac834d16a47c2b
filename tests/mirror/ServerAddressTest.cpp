// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "mirror/ServerAddress.h"

namespace tarvix::mirror {
namespace {

TEST(ServerAddress, ReadsTheFormsALabWritesAndRefusesTheRestWithAReason) {
    const struct {
        const char* given;
        const char* shown;  // "!": refused
        const char* host;
    } cases[] = {
        {"postgresql://lab@server/tarvix", "postgresql://lab@server/tarvix", "server"},
        {"postgres://lab@server:5433/tarvix", "postgresql://lab@server:5433/tarvix", "server"},
        {"postgresql://lab@server:1/t", "postgresql://lab@server:1/t", "server"},
        {"postgresql://lab@server:65535/t", "postgresql://lab@server:65535/t", "server"},
        {"postgresql://lab@server:0/t", "!", ""},
        {"postgresql://lab@server:65536/t", "!", ""},
        {"postgresql://lab@server:5x/t", "!", ""},
        {"postgresql://lab@%2Frun%2Fpg/t", "postgresql://lab@%2Frun%2Fpg/t", "/run/pg"},
        {"postgresql://lab@[::1]:5433/t", "postgresql://lab@[::1]:5433/t", "[::1]"},
        {"postgresql://server/t", "postgresql://server/t", "server"},
        {"postgresql:///t", "postgresql:///t", ""},
        {"postgresql://lab@server/", "!", ""},
        {"postgresql://lab@server", "!", ""},
        {"postgresql://lab@server/t/u", "!", ""},
        {"postgresql://lab@server/t?sslmode=require", "!", ""},
        {"postgresql://lab:secret@server/t", "!", ""},
        {"postgresql://@server/t", "!", ""},
        {"mysql://lab@server/t", "!", ""},
    };
    for (const auto& test : cases) {
        QString why;
        const auto address = ServerAddress::parse(QString::fromLatin1(test.given), &why);
        EXPECT_EQ(address ? address->text() : QStringLiteral("!"), QLatin1String(test.shown))
            << test.given;
        EXPECT_EQ(address.has_value(), why.isEmpty()) << test.given;
        if (address) {
            EXPECT_EQ(address->host, QLatin1String(test.host)) << test.given;
        } else {
            EXPECT_TRUE(why.startsWith(QStringLiteral("database %1: ").arg(test.given)))
                << why.toStdString();
        }
    }
}

}  // namespace
}  // namespace tarvix::mirror
