#include "qt/locale_text.h"

#include <cerrno>
#include <cstring>

namespace kx7 {
namespace {

const iconv_t NO_CONVERSION = reinterpret_cast<iconv_t>(-1);

constexpr std::string_view REPLACEMENT_CHARACTER = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// The length of the UTF-8 sequence that starts with lead; 1 for a byte that starts none.
std::size_t utf8SequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    if (lead >= 0xE0) {
        return lead <= 0xEF ? 3 : 1;
    }
    return lead >= 0xC2 ? 2 : 1;
}

// Converts input with cd. Each sequence that cd refuses, or that is cut off at the end,
// becomes replacement, and the conversion goes on after it; skip gives the length of the
// refused sequence.
template <typename Skip>
std::string convert(iconv_t cd, std::string_view input, std::string_view replacement, Skip skip) {
    std::string out;
    char buffer[256];
    auto* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    while (inLeft > 0) {
        char* next = buffer;
        std::size_t room = sizeof buffer;
        const std::size_t result = iconv(cd, &in, &inLeft, &next, &room);
        const int error = errno;
        out.append(buffer, static_cast<std::size_t>(next - buffer));
        if (result != static_cast<std::size_t>(-1) || error == E2BIG) {
            continue;
        }
        // EILSEQ or EINVAL: a character that the target cannot hold, or a broken sequence.
        const std::size_t length = std::min(inLeft, skip(static_cast<unsigned char>(*in)));
        out += replacement;
        in += length;
        inLeft -= length;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    char* next = buffer;
    std::size_t room = sizeof buffer;
    iconv(cd, nullptr, nullptr, &next, &room);  // back to the initial shift state
    out.append(buffer, static_cast<std::size_t>(next - buffer));
    return out;
}

}  // namespace

LocaleText::LocaleText(const CodeSet& codeSet) {
    if (codeSet.isUtf8() || codeSet.name().empty()) {
        codeset_ = "UTF-8";
        return;
    }
    codeset_ = codeSet.name();
    utf8_ = false;
    toLocale_ = iconv_open(codeset_.c_str(), "UTF-8");
    fromLocale_ = iconv_open("UTF-8", codeset_.c_str());
}

LocaleText::~LocaleText() {
    if (toLocale_ != NO_CONVERSION) {
        iconv_close(toLocale_);
    }
    if (fromLocale_ != NO_CONVERSION) {
        iconv_close(fromLocale_);
    }
}

std::string LocaleText::toBytes(QStringView text) {
    // A lone surrogate is no character of any code set.
    QString characters = text.toString();
    for (qsizetype i = 0; i < characters.size(); ++i) {
        if (characters[i].isHighSurrogate() && i + 1 < characters.size() &&
            characters[i + 1].isLowSurrogate()) {
            ++i;
        } else if (characters[i].isSurrogate()) {
            characters[i] = u'?';
        }
    }
    const QByteArray utf8 = characters.toUtf8();
    const std::string_view input(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    if (utf8_) {
        return std::string(input);
    }
    if (toLocale_ == NO_CONVERSION) {
        // A code set that the C library cannot convert to: only ASCII is known to be the same.
        std::string out;
        for (std::size_t i = 0; i < input.size();) {
            const auto byte = static_cast<unsigned char>(input[i]);
            out += byte < 0x80 ? static_cast<char>(byte) : '?';
            i += utf8SequenceLength(byte);
        }
        return out;
    }
    return convert(toLocale_, input, "?", utf8SequenceLength);
}

bool LocaleText::canHold(QStringView character) {
    if (character.size() == 1 && character[0].isSurrogate()) {
        return false;
    }
    return utf8_ || character == u"?" || toBytes(character) != "?";
}

std::size_t LocaleText::byteLength(QStringView text) {
    return toBytes(text).size();
}

QString LocaleText::fromBytes(std::string_view bytes) {
    if (utf8_) {
        return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
    std::string utf8;
    if (fromLocale_ == NO_CONVERSION) {
        for (const char c : bytes) {
            utf8 += static_cast<unsigned char>(c) < 0x80 ? std::string_view(&c, 1)
                                                         : REPLACEMENT_CHARACTER;
        }
    } else {
        utf8 = convert(fromLocale_, bytes, REPLACEMENT_CHARACTER,
                       [](unsigned char) { return std::size_t{1}; });
    }
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace kx7
