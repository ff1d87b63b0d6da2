#pragma once

#include <QString>
#include <QValidator>

class QLineEdit;

namespace kx7 {

class LocaleText;

// The rules of a one-line entry field whose text the core reads as bytes in the locale's
// code set: it holds no control character but Tab (a pasted line break would end the
// response file's line early, a NUL would end the text the core checks), no control of
// bidirectional text, no character that the code set cannot hold, and at most a number of
// bytes as the core will read them. Input past the limit is refused as it comes:
// typing stops, and a paste or a drop is cut at a whole character, so that nothing is cut
// later and no character is ever split.
class EntryFieldValidator final : public QValidator {
  public:
    EntryFieldValidator(QLineEdit* field, LocaleText& localeText, int byteLimit);

    int byteLimit() const { return byteLimit_; }
    // A lower limit cuts the field's text at once.
    void setByteLimit(int limit);

    State validate(QString& text, int& cursor) const override;

  private:
    // text without the characters that the field refuses; cursor, if given, moves with it.
    QString withoutRefused(QStringView text, int* cursor) const;
    // text without its dropped characters, cut at a whole character to the limit.
    QString fitted(const QString& text) const;
    void textChanged(const QString& text);

    QLineEdit* field_;
    LocaleText* localeText_;
    int byteLimit_;
    QString current_;  // the field's text before the change that is being validated
};

}  // namespace kx7
