/*
 * Pins down the small value types the rest of the program passes around: what counts as equal,
 * which texts stand for which enumeration values, and how a theme survives the trip through JSON.
 * Most tests walk a table or a short list of inputs, and the loops print the failing input with
 * the result. The theme tests encode and decode through the same pair of functions, and the strict
 * UUID form tested last is the form the theme's id must have as well.
 */
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "model/value_types.h"

namespace norv {
namespace {

// The last digit separates "#abcdef" from "#ABCDEE", so that row proves letter case is ignored
// without real differences being lost with it.
TEST(PaletteEntryTest, IsMappedOnlyWhenTargetDiffersIgnoringCase)
{
    struct Case {
        const char* source;
        std::optional<QString> target;
        bool mapped;
    } cases[] = {
        {"#ff0000", std::nullopt, false},
        {"#ff0000", QStringLiteral("#FF0000"), false},
        {"#ff0000", QStringLiteral("#ff0000"), false},
        {"#ff0000", QStringLiteral("#ff0001"), true},
        {"#abcdef", QStringLiteral("#ABCDEE"), true},
        {"#abcdef", QString(), true}, // an empty target is still a different text
    };
    for (const Case& c : cases) {
        PaletteEntry entry;
        entry.id = entry.source = QString::fromLatin1(c.source);
        entry.target = c.target;
        // The fallback "none" only keeps the failure message printable when there is no target; it
        // takes no part in the check.
        EXPECT_EQ(entry.isMapped(), c.mapped) << c.source << " -> " << c.target.value_or("none").toStdString();
    }
}

TEST(PaletteEntryTest, EqualityComparesEveryField)
{
    PaletteEntry a;
    a.id = a.source = QStringLiteral("#112233");
    // Each round starts again from a copy of a and changes one field, so an inequality can only
    // come from that field.
    PaletteEntry b = a;
    EXPECT_EQ(a, b);
    b.hidden = true;
    EXPECT_NE(a, b);
    b = a;
    b.clusterMembers = {QStringLiteral("#112233"), QStringLiteral("#112234")};
    EXPECT_NE(a, b);
    b = a;
    b.tokenName = QStringLiteral("brand");
    EXPECT_NE(a, b);
}

TEST(BatchFileTest, EqualityIgnoresUrlAndPalette)
{
    BatchFile a{QStringLiteral("/icons/a.svg"), QUrl::fromLocalFile("/icons/a.svg"), QStringLiteral("<svg/>"), {}, {}};
    BatchFile b = a;
    // Both ignored fields are changed before the comparison, so equality has to hold with the two
    // of them differing at once.
    b.url = QUrl::fromLocalFile("/elsewhere/a.svg");
    b.paletteRaw = {PaletteRaw{"#ff0000", 1, 1, 0, 0, 0, 0}};
    EXPECT_EQ(a, b);
    // The two texts describe the same empty drawing, yet the files become unequal: source is
    // compared as text, not by meaning.
    b.sourceSVG = QStringLiteral("<svg></svg>");
    EXPECT_NE(a, b);
}

TEST(BatchFileStatusTest, IdIsTheFileId)
{
    // The constructor takes the id once, and both id and fileID must carry it.
    const BatchFileStatus status(QStringLiteral("A"), BatchFileStatus::Outcome::failed, QStringLiteral("disk full"));
    EXPECT_EQ(status.id, QStringLiteral("A"));
    EXPECT_EQ(status.fileID, QStringLiteral("A"));
    EXPECT_EQ(status.outcome, BatchFileStatus::Outcome::failed);
    EXPECT_EQ(status.errorText, QStringLiteral("disk full"));
}

TEST(RecentFileTest, EqualityIncludesThumbnail)
{
    RecentFile a{QStringLiteral("/a.svg"), QUrl::fromLocalFile("/a.svg"), std::nullopt};
    RecentFile b = a;
    EXPECT_EQ(a, b);
    QImage image(4, 4, QImage::Format_ARGB32);
    // A new QImage of a given size has uninitialised pixels, so it is filled before it is
    // compared.
    image.fill(Qt::red);
    b.thumbnail = image;
    EXPECT_NE(a, b);
    // The same image on both sides restores equality, which shows that the thumbnail's content
    // decides and not merely whether one is present.
    a.thumbnail = image;
    EXPECT_EQ(a, b);
}

TEST(EnumerationTest, RawValuesLabelsAndOrder)
{
    // Stops the test on a mismatch, because the loop below indexes three-element arrays by this
    // size.
    ASSERT_EQ(kAllPaletteSorts.size(), 3u);
    // The position in these arrays is part of the check: reordering the list of sorts fails the
    // test even if every text stays right.
    const char* sortRaw[] = {"usage", "hue", "order"};
    const char* sortLabel[] = {"Usage", "Hue", "File order"};
    for (std::size_t i = 0; i < kAllPaletteSorts.size(); ++i) {
        EXPECT_EQ(rawValue(kAllPaletteSorts[i]), QString::fromLatin1(sortRaw[i]));
        EXPECT_EQ(label(kAllPaletteSorts[i]), QString::fromLatin1(sortLabel[i]));
        EXPECT_EQ(paletteSortFromRaw(QString::fromLatin1(sortRaw[i])), kAllPaletteSorts[i]);
    }

    const char* backgroundRaw[] = {"transparent", "white", "black", "custom"};
    // These are QString rather than Latin-1 literals because the ellipsis U+2026 has no Latin-1
    // code.
    const QString backgroundLabel[] = {"Transparent", "White", "Black", QStringLiteral("Custom\u2026")};
    for (std::size_t i = 0; i < kAllExportBackgrounds.size(); ++i) {
        EXPECT_EQ(rawValue(kAllExportBackgrounds[i]), QString::fromLatin1(backgroundRaw[i]));
        EXPECT_EQ(label(kAllExportBackgrounds[i]), backgroundLabel[i]);
        EXPECT_EQ(exportBackgroundFromRaw(QString::fromLatin1(backgroundRaw[i])), kAllExportBackgrounds[i]);
    }
    // Six letters plus one ellipsis make 7; three separate dots would make 9.
    EXPECT_EQ(label(ExportBackground::custom).size(), 7) << "one ellipsis character, not three dots";

    EXPECT_EQ(rawValue(ExportFormat::png), QStringLiteral("png"));
    EXPECT_EQ(rawValue(ExportFormat::svg), QStringLiteral("svg"));
    EXPECT_EQ(exportFormatFromRaw(u"svg"), ExportFormat::svg);
}

TEST(EnumerationTest, UnknownRawValuesGiveNothing)
{
    // Raw texts match exactly: a capital letter or a space on either side is enough to give no
    // value, with no fallback to a default.
    for (const char* raw : {"Usage", "USAGE", " usage", "usage ", "", "size"})
        EXPECT_FALSE(paletteSortFromRaw(QString::fromLatin1(raw))) << raw;
    for (const char* raw : {"Custom", "grey", "", "Transparent"})
        EXPECT_FALSE(exportBackgroundFromRaw(QString::fromLatin1(raw))) << raw;
    for (const char* raw : {"PNG", "jpg", ""})
        EXPECT_FALSE(exportFormatFromRaw(QString::fromLatin1(raw))) << raw;
}

TEST(ExportSettingsTest, DefaultIsTransparentPngAtTwiceTheSize)
{
    const ExportSettings& settings = ExportSettings::defaultSettings();
    EXPECT_EQ(settings.format, ExportFormat::png);
    EXPECT_EQ(settings.scale, 2.0);
    EXPECT_EQ(settings.background, ExportBackground::transparent);
    EXPECT_EQ(settings.customBackground, QColor(Qt::black));
    // Compares addresses, so a second call must return the same object and not an equal copy.
    EXPECT_EQ(&settings, &ExportSettings::defaultSettings()) << "made once";
}

TEST(AppThemeTest, EncodesAllThreeKeysWithUpperCaseId)
{
    // The id goes in as lower case and must come out as upper case without braces, whereas QUuid's
    // default text is lower case with braces.
    const AppTheme theme{QUuid::fromString(QStringLiteral("e621e1f8-c36c-495a-93fc-0c247a3e6e5f")),
                         QStringLiteral("Brand"), {QStringLiteral("#ffffff"), QStringLiteral("#000000")}};
    const QJsonObject json = encodeTheme(theme);
    EXPECT_EQ(json.value("id").toString(), QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"));
    EXPECT_EQ(json.value("name").toString(), QStringLiteral("Brand"));
    EXPECT_EQ(json.keys().size(), 3);
    // decodeTheme returns an optional, so this fails both when decoding gives nothing and when a
    // field changes on the way.
    EXPECT_EQ(decodeTheme(json), theme);
}

TEST(AppThemeTest, DecodingRequiresEveryKeyWithItsType)
{
    // Each rejected row departs from a good theme in one respect, such as a missing key, a wrong
    // type or one number among the colours. The accepted rows show that a lower-case id, an empty
    // colour list and an unknown extra key are all allowed.
    struct Case {
        const char* json;
        bool ok;
    } cases[] = {
        {R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":"A","colors":["#fff"]})", true},
        {R"({"id":"e621e1f8-c36c-495a-93fc-0c247a3e6e5f","name":"A","colors":[]})", true},
        {R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":"A","colors":["#fff"],"extra":1})", true},
        {R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":"A"})", false},
        {R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","colors":[]})", false},
        {R"({"name":"A","colors":[]})", false},
        {R"({"id":"not-a-uuid","name":"A","colors":[]})", false},
        {R"({"id":"{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}","name":"A","colors":[]})", false},
        {R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":7,"colors":[]})", false},
        {R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":"A","colors":"#fff"})", false},
        {R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":"A","colors":["#fff",3]})", false},
        {R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":"A","colors":null})", false},
    };
    for (const Case& c : cases) {
        const QJsonDocument doc = QJsonDocument::fromJson(c.json);
        // Malformed JSON would yield an empty object and be rejected for the wrong reason, so a
        // typing mistake in a row must stop the test here.
        ASSERT_TRUE(doc.isObject()) << c.json;
        EXPECT_EQ(decodeTheme(doc.object()).has_value(), c.ok) << c.json;
    }
}

TEST(UuidTextTest, StrictThirtySixCharacterForm)
{
    EXPECT_TRUE(parseUuidText(u"00000000-0000-0000-0000-000000000000"));
    EXPECT_TRUE(parseUuidText(u"abcdefab-CDEF-0123-4567-89abcdef0123"));
    // Length alone does not decide: only the empty text and the forms with 35 and 37 characters
    // fail on it. The others have 36 characters and fail on a misplaced X, the non-hex digit g,
    // braces, or absent dashes.
    for (const char* bad : {"", "abcdefab-cdef-0123-4567-89abcdef012", "abcdefab-cdef-0123-4567-89abcdef01234",
                            "abcdefabXcdef-0123-4567-89abcdef0123", "abcdefab-cdef-0123-4567-89abcdef012g",
                            "{abcdefab-cdef-0123-4567-89abcdef01}", "abcdefabcdef0123456789abcdef01234567"})
        EXPECT_FALSE(parseUuidText(QString::fromLatin1(bad))) << bad;
}

} // namespace
} // namespace norv
