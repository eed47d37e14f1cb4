// wavedesk_icon_files DIR SIZE...: writes the application icon as DIR/hicolor/SIZExSIZE/apps/wavedesk.png
// for each size, the icon theme's files made from the icon the program draws.
#include "Pictures.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s DIR SIZE...\n", argv[0]);
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        const QString folder = QString("%1/hicolor/%2x%2/apps").arg(QString::fromLocal8Bit(argv[1])).arg(size);
        if (size < 16 || size > 1024 || !QDir().mkpath(folder) ||
            !ApplicationIcon(size).save(folder + "/wavedesk.png")) {
            std::fprintf(stderr, "%s: cannot write the %s pixel icon into %s\n", argv[0], argv[i], argv[1]);
            return 1;
        }
    }
    return 0;
}
