/*
 * Loads the named PNGs from the resource path and reports by name any that is missing or cannot be
 * decoded.
 */
#include <QImage>

#include <gtest/gtest.h>

TEST(Icons, TheLibraryCarriesItsImages)
{
    const char* const names[] = {"warn",  "info",  "error", "expand", "contract",
                                 "1080p", "720p",  "480p",  "240p",   "sff",
                                 "air",   "extra", "cruz",  "cruz2",  "cruz3"};
    for (const char* name : names) {
        const QImage image(QStringLiteral(":/kvl_icons/icons/%1.png").arg(QLatin1String(name)));
        EXPECT_FALSE(image.isNull()) << name;
    }
}
