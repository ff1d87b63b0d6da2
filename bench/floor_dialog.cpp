// The floor for the start-up figures: a Qt program that shows an empty dialog with the given
// title and size, modally, and ends when it is closed. With a text, the dialog shows that
// text in a label, which is what any dialog with text pays for fonts on top.

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QString>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 4 && argc != 5) {
        return 2;
    }
    QDialog dialog;
    dialog.setWindowTitle(QString::fromLocal8Bit(argv[1]));
    dialog.setFixedSize(QString::fromLatin1(argv[2]).toInt(), QString::fromLatin1(argv[3]).toInt());
    if (argc == 5) {
        auto* label = new QLabel(QString::fromLocal8Bit(argv[4]), &dialog);
        label->move(10, 10);
    }
    dialog.exec();
    return 0;
}
