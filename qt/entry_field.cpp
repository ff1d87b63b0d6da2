#include "qt/entry_field.h"

#include <QLineEdit>

#include <algorithm>

#include "qt/locale_text.h"

namespace kx7 {
namespace {

// Control characters, and the two Unicode line breaks, which a one-line field does not hold;
// Tab stays, as a path may hold it. The controls of bidirectional text go too: they make the
// field show the characters in another order than the file gets them.
bool isDropped(QChar c) {
    const char16_t code = c.unicode();
    return (c.category() == QChar::Other_Control && c != u'\t') || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator || code == 0x200E || code == 0x200F ||
           (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

// 2 for a surrogate pair, which is one character; 1 otherwise.
qsizetype characterLength(QStringView text, qsizetype at) {
    return text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate() ? 2
                                                                                               : 1;
}

// Moves a position that falls inside a surrogate pair back to the pair's start.
qsizetype atCharacterStart(QStringView text, qsizetype at) {
    return at > 0 && at < text.size() && text[at].isLowSurrogate() && text[at - 1].isHighSurrogate()
               ? at - 1
               : at;
}

// How much of the start of text, in whole characters, fits in limit bytes once used bytes are
// taken. The code sets of locales are stateless, so a text's bytes are its characters' bytes
// one after another.
qsizetype fittingLength(LocaleText& localeText, QStringView text, std::size_t used,
                        std::size_t limit) {
    qsizetype length = 0;
    while (length < text.size()) {
        const qsizetype next = characterLength(text, length);
        used += localeText.byteLength(text.mid(length, next));
        if (used > limit) {
            break;
        }
        length += next;
    }
    return length;
}

}  // namespace

// A character that the code set cannot hold would reach the core as '?': it is refused as a
// control character is, so that the field never shows what the file will not get.
QString EntryFieldValidator::withoutRefused(QStringView text, int* cursor) const {
    QString kept;
    kept.reserve(text.size());
    int removedBeforeCursor = 0;
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype length = characterLength(text, at);
        const QStringView character = text.mid(at, length);
        const bool refused =
            (length == 1 && isDropped(character[0])) || !localeText_->canHold(character);
        if (!refused) {
            kept += character;
        } else if (cursor != nullptr && at < *cursor) {
            removedBeforeCursor += static_cast<int>(length);
        }
        at += length;
    }
    if (cursor != nullptr) {
        *cursor -= removedBeforeCursor;
    }
    return kept;
}

EntryFieldValidator::EntryFieldValidator(QLineEdit* field, LocaleText& localeText, int byteLimit)
    : QValidator(field),
      field_(field),
      localeText_(&localeText),
      byteLimit_(byteLimit),
      current_(field->text()) {
    connect(field, &QLineEdit::textChanged, this,
            [this](const QString& text) { textChanged(text); });
}

void EntryFieldValidator::setByteLimit(int limit) {
    byteLimit_ = limit;
    textChanged(field_->text());
}

QValidator::State EntryFieldValidator::validate(QString& text, int& cursor) const {
    text = withoutRefused(text, &cursor);

    const auto limit = static_cast<std::size_t>(std::max(byteLimit_, 0));
    if (localeText_->byteLength(text) <= limit) {
        return Acceptable;
    }

    // The edit, as the text before it sees it: what both share at the start and at the end
    // stays, what lies between was put in.
    const qsizetype shorter = std::min(current_.size(), text.size());
    qsizetype prefix = 0;
    while (prefix < shorter && current_[prefix] == text[prefix]) {
        ++prefix;
    }
    prefix = atCharacterStart(text, prefix);
    qsizetype suffix = 0;
    while (suffix < shorter - prefix &&
           current_[current_.size() - 1 - suffix] == text[text.size() - 1 - suffix]) {
        ++suffix;
    }
    if (suffix > 0 && text[text.size() - suffix].isLowSurrogate()) {
        --suffix;
    }
    const QStringView inserted = QStringView(text).mid(prefix, text.size() - prefix - suffix);
    const std::size_t kept = localeText_->byteLength(QStringView(text).left(prefix)) +
                             localeText_->byteLength(QStringView(text).right(suffix));
    if (kept > limit) {
        // The text was over the limit before the edit: a text set by the program.
        text = fitted(text);
        cursor = std::min(cursor, static_cast<int>(text.size()));
        return Acceptable;
    }
    const qsizetype taken = fittingLength(*localeText_, inserted, kept, limit);
    if (taken == 0) {
        return Invalid;  // the field takes back the edit, as it is
    }
    const auto removed = static_cast<int>(inserted.size() - taken);
    const auto insertedEnd = static_cast<int>(prefix + inserted.size());
    if (cursor >= insertedEnd) {
        cursor -= removed;
    } else if (cursor > prefix + taken) {
        cursor = static_cast<int>(prefix + taken);
    }
    text = text.left(prefix) + inserted.left(taken).toString() + text.right(suffix);
    return Acceptable;
}

QString EntryFieldValidator::fitted(const QString& text) const {
    const QString kept = withoutRefused(text, nullptr);
    const auto limit = static_cast<std::size_t>(std::max(byteLimit_, 0));
    return kept.left(fittingLength(*localeText_, kept, 0, limit));
}

// A text that did not pass validate (one that the program set, or one kept from before a
// lower limit) is put right here, so that the field never holds one.
void EntryFieldValidator::textChanged(const QString& text) {
    const QString fit = fitted(text);
    if (fit != text) {
        field_->setText(fit);
        return;
    }
    current_ = text;
}

}  // namespace kx7
