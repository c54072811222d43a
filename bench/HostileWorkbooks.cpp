// Writes the hostile workbooks of the import tests, fifty times larger, into
// a folder, for run.sh to import each with korvan-admin under /usr/bin/time.
#include "ImportSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: korvan_bench_hostile DIR\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    for (const ImportSupport::Hostile& h : ImportSupport::hostileWorkbooks()) {
        const QString path = dir.filePath(QLatin1String(h.file));
        if (!h.write(path, 50)) {
            std::fprintf(stderr, "cannot write %s\n", path.toLocal8Bit().constData());
            return 1;
        }
        std::printf("%s\n", path.toLocal8Bit().constData());
    }
    return 0;
}
