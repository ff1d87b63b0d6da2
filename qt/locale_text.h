#pragma once

#include <QString>
#include <QStringView>

#include <iconv.h>

#include <string>
#include <string_view>

#include "response/code_set.h"

namespace kx7 {

// Text between Qt and the core, which works on bytes in the code set that the program's
// main read from the user's locale (Qt 6 reads and writes UTF-8 whatever the locale, so its
// own 8-bit conversions are no way to get these bytes).
class LocaleText {
  public:
    explicit LocaleText(const CodeSet& codeSet);
    ~LocaleText();
    LocaleText(const LocaleText&) = delete;
    LocaleText& operator=(const LocaleText&) = delete;

    // The code set's name as the C library reports it, "UTF-8" for any UTF-8.
    const std::string& codeset() const { return codeset_; }

    // text in the code set. A character that the code set cannot hold becomes '?', a
    // character that no path may hold, so that the directory rule rejects the text rather
    // than accepting other bytes than the user sees.
    std::string toBytes(QStringView text);
    // Whether the code set holds character, one character of text (a surrogate pair is one).
    bool canHold(QStringView character);
    // The length of toBytes(text).
    std::size_t byteLength(QStringView text);
    // bytes in the code set as Qt's text; a byte sequence that is no character of the code
    // set becomes U+FFFD.
    QString fromBytes(std::string_view bytes);

  private:
    std::string codeset_;
    bool utf8_ = true;
    iconv_t toLocale_ = reinterpret_cast<iconv_t>(-1);
    iconv_t fromLocale_ = reinterpret_cast<iconv_t>(-1);
};

}  // namespace kx7
