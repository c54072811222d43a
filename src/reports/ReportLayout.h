#pragma once
#include <QString>
#include <QVector>

// One printed column of a list report.
struct LayoutColumn {
    QString field;   // the dataset's field
    QString title;   // the column heading
    int width = 0;   // share of the table's width in percent; 0: as the contents need
    int align = 0;   // 0 left, 1 centre, 2 right
    // "text" (may wrap), "code" (never breaks), "money", "date", "percent"
    // (never break; a percent value gets its "%" sign).
    QString format = QStringLiteral("text");
    bool operator==(const LayoutColumn&) const = default;
};

// What the designer's visual page edits: the page, the title lines, the list's
// columns and the font sizes of a list report. The template text is made from it
// and carries it in its first line, so the visual page can open the file again.
struct ReportLayout {
    QString name;                            // the template name, for the comment line
    QString source = QStringLiteral("frxDM");  // the dataset listed
    QString paper = QStringLiteral("A4");
    bool landscape = true;
    int margins[4] = {12, 12, 12, 12};       // millimetres: left, top, right, bottom
    QString header = QStringLiteral("{{sCurKHname}}");
    QString footer = QStringLiteral("打印日期：{{printDate}}　　第 [Page] 页，共 [Pages] 页");
    QString title;
    QString subtitle;                        // one line or none
    int bodyPt = 9;
    int headingPt = 16;
    bool gridColumns = false;  // the columns the window's grid shows, with its footer row
    bool numbered = true;      // a "序号" column first
    bool totals = true;        // a "合计" row with the sums of the money columns
    QVector<LayoutColumn> columns;

    bool operator==(const ReportLayout& o) const;
};

// The template text of a layout.
QString GenerateTemplate(const ReportLayout& layout);

// The layout a template text was made from. False when the text carries none, or
// when it is not byte for byte what GenerateTemplate makes of that layout (the
// text was edited by hand): such a text is edited only as text.
bool ReadLayout(const QString& text, ReportLayout* layout);

// The format a field is printed with by default, guessed from its name
// ("…price" money, "…date" date, "…code" code); the alignment of a format.
QString GuessFormat(const QString& field);
int AlignOfFormat(const QString& format);
