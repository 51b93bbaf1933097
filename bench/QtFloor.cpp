// The floor of any start of a Qt Widgets program: it links Qt's widget libraries as the
// program does, and returns from main at once (the dynamic linker's loading and
// relocating of them is all it costs). The Qt object keeps the libraries linked.

#include <QApplication>

int main(int argc, char* argv[]) {
    if (argc > 1 && argv[1][0] == '-') {
        QApplication app(argc, argv);
        return 0;
    }
    return 0;
}
