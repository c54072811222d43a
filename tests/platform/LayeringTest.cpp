// The source folders are floors: platform, data, widgets, then the windows of
// the subsystems, then the program's start. A file includes only from its own
// floor or below; the main window is reached from below only through its
// command surface.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace {
// Describes one floor: its source folder, the folders it may include from, and the headers or
// folder prefixes it must not include.
struct FloorCase {
    const char* name;
    const char* folder;          // under src/
    QStringList mayInclude;      // folders under src/ (empty: any but those refused)
    QStringList refused;         // headers (or folders) it must not include
};

// The folders of the subsystem windows; together with platform, data, widgets and app, these are
// the only include folders the test judges.
const QStringList kSubsystems = {QStringLiteral("access"),  QStringLiteral("clients"), QStringLiteral("codes"),
                                 QStringLiteral("contracts"), QStringLiteral("details"), QStringLiteral("maintenance"),
                                 QStringLiteral("reports")};

// Lower floors list what they may include, while subsystem floors may include any known folder
// except app/ and the main window's header.
const FloorCase kFloors[] = {
    {"Platform", "platform", {QStringLiteral("platform")}, {}},
    {"Data", "data", {QStringLiteral("platform"), QStringLiteral("data")}, {}},
    {"Widgets", "widgets", {QStringLiteral("platform"), QStringLiteral("data"), QStringLiteral("widgets")}, {}},
    {"Details", "details", {}, {QStringLiteral("app/"), QStringLiteral("contracts/TFrmMain.h")}},
    {"Reports", "reports", {}, {QStringLiteral("app/"), QStringLiteral("contracts/TFrmMain.h")}},
    {"Clients", "clients", {}, {QStringLiteral("app/"), QStringLiteral("contracts/TFrmMain.h")}},
    {"Access", "access", {}, {QStringLiteral("app/"), QStringLiteral("contracts/TFrmMain.h")}},
    {"Codes", "codes", {}, {QStringLiteral("app/"), QStringLiteral("contracts/TFrmMain.h")}},
    {"Maintenance", "maintenance", {}, {QStringLiteral("app/"), QStringLiteral("contracts/TFrmMain.h")}},
};

class Floors : public ::testing::TestWithParam<FloorCase> {};

TEST_P(Floors, IncludeNothingFromAbove)
{
    const FloorCase& c = GetParam();
    // KORVAN_SOURCE_DIR must expand to a string literal, since it is joined to "/src/" by literal
    // concatenation.
    const QString root = QStringLiteral(KORVAN_SOURCE_DIR "/src/");
    // Matches only quoted includes whose first part is lower-case letters followed by a slash:
    // "contracts/TFrmMain.h" gives the folder contracts and the rest TFrmMain.h. Angle-bracket
    // includes and includes with no folder never match.
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s+\"([a-z]+)/([^\"]+)\""),
                                            QRegularExpression::MultilineOption);
    QStringList wrong;
    int files = 0;
    QDirIterator it(root + QLatin1String(c.folder), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        ++files;
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = include.globalMatch(text); m.hasNext();) {
            const auto hit = m.next();
            const QString folder = hit.captured(1);
            const QString header = folder + QLatin1Char('/') + hit.captured(2);
            const bool known = kSubsystems.contains(folder) || folder == QLatin1String("platform")
                               || folder == QLatin1String("data") || folder == QLatin1String("widgets")
                               || folder == QLatin1String("app");
            if (!known) continue;  // generated ui_ headers, system paths
            // When a floor has an allowed list, any judged folder outside that list is wrong.
            bool bad = !c.mayInclude.isEmpty() && !c.mayInclude.contains(folder);
            // A refused entry ending in '/' refuses its whole folder by prefix, as app/ does; any
            // other entry must match the header exactly.
            for (const QString& r : c.refused) bad = bad || header == r || (r.endsWith(QLatin1Char('/')) && header.startsWith(r));
            // Reports the file name without its folder, next to the offending header.
            if (bad) wrong << it.fileName() + QStringLiteral(" -> ") + header;
        }
    }
    // At least one file must be read, so a wrong root or folder name fails instead of passing with
    // nothing checked.
    EXPECT_GT(files, 0);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QStringLiteral("\n")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Rows, Floors, ::testing::ValuesIn(kFloors),
                         [](const auto& info) { return std::string(info.param.name); });
}
