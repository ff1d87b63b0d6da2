// The floor for the start-up figures: a Qt program that shows an empty dialog with the given
// title and size, modally, and ends when it is closed.

#include <QApplication>
#include <QDialog>
#include <QString>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 4) {
        return 2;
    }
    QDialog dialog;
    dialog.setWindowTitle(QString::fromLocal8Bit(argv[1]));
    dialog.setFixedSize(QString::fromLatin1(argv[2]).toInt(), QString::fromLatin1(argv[3]).toInt());
    dialog.exec();
    return 0;
}
