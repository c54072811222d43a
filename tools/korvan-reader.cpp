// korvan-reader FILE scan|attachment [NAME ...]: reads one document's text
// for the program, in a process of its own so that a document that hangs or
// crashes its reader never touches the program.
#include "fulltext/reader/DocumentReader.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    // Picture formats come from Qt's plugins, found through the application.
    QCoreApplication app(argc, argv);
    return RunReaderProcess(argc, argv);
}
