#pragma once
#include <QString>

class QXmlStreamReader;

// Text of a workbook's <si> or <is> element (shared and inline strings), the
// reader standing on its start: every <t> except the phonetic runs.
QString OfficeInlineText(QXmlStreamReader& x);
