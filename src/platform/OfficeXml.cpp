/*
 * Joins the <t> texts inside the element the reader stands on, skipping those nested in rPh runs
 * at any depth, and returns once that element's end tag is read.
 */
#include "platform/OfficeXml.h"

#include <QXmlStreamReader>

QString OfficeInlineText(QXmlStreamReader& x)
{
    const QString end = x.name().toString();
    QString text;
    int phonetic = 0;
    while (!x.atEnd()) {
        const auto tok = x.readNext();
        if (tok == QXmlStreamReader::StartElement) {
            if (x.name() == QLatin1String("rPh")) ++phonetic;
            else if (x.name() == QLatin1String("t") && !phonetic) text += x.readElementText();
        } else if (tok == QXmlStreamReader::EndElement) {
            if (x.name() == QLatin1String("rPh")) --phonetic;
            else if (x.name() == end) break;
        }
    }
    return text;
}
