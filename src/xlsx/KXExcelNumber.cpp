/*
 * Recognises whether a cell's text is a number in the page's notation and, if so, derives the
 * plain decimal string the cell stores and the number format that shows it as the page did.
 * Construction runs valideNumbers once. It strips blanks and accounting parentheses, then picks
 * one of ten types through the comma-grouping or dot-grouping validators, which also fix the
 * decimal and thousand separators, and finally checks the digit count. A numID_ of -1 marks a
 * custom format held in formatCode_, while 0, 9 and 10 are the built-in General, 0% and 0.00%
 * formats.
 */
#include "xlsx/KXExcelNumber.h"

#include <algorithm>

#include "platform/Format.h"
#include "platform/Unicode.h"
#include "util/KXNumberUtils.h"
#include "util/KXRegex.h"
#include "xlsx/KXExcelManager.h"

namespace {

// A cell keeps 15 significant digits exactly.
constexpr size_t kMaxSignificantDigits = 15;

// In one pass: a cell's text can be megabytes long.
std::u16string removingAll(std::u16string_view text, std::u16string_view what) {
    // An empty pattern would be found again at the same position, so the loop below would never
    // advance.
    if (what.empty()) return std::u16string(text);
    std::u16string s;
    s.reserve(text.size());
    size_t from = 0;
    // Matches are removed left to right without overlap: "1 234 567" with " " gives "1234567".
    for (size_t at = text.find(what); at != std::u16string_view::npos; at = text.find(what, from)) {
        s.append(text.substr(from, at - from));
        from = at + what.size();
    }
    s.append(text.substr(from));
    return s;
}

std::u16string replacingAll(std::u16string_view text, char16_t from, char16_t to) {
    std::u16string s(text);
    for (char16_t& c : s)
        if (c == from) c = to;
    return s;
}

// The text is ASCII (digits, sign and "."), so each unit is one byte.
std::string ascii(std::u16string_view text) {
    std::string s;
    s.reserve(text.size());
    for (char16_t c : text) s.push_back(static_cast<char>(c));
    return s;
}

// A format with the negative numbers in parentheses: "#,##0_);(#,##0)".
std::string accountingFormat(const std::string& positive) { return positive + "_);(" + positive + ")"; }

}  // namespace

// The grouping separator comes from the shared manager, so the manager's options must be installed
// before numbers are read.
KXExcelNumber::KXExcelNumber(std::u16string_view numberString)
    : KXExcelNumber(numberString, KXExcelManager::sharedInstance().thousandSepartor()) {}

// Any separator other than "." selects the comma rules, so an unexpected value is read as comma
// grouping.
KXExcelNumber::KXExcelNumber(std::u16string_view numberString, std::string_view thousandSepartor)
    : commaGroups_(thousandSepartor != ".") {
    valideNumbers(numberString);
}

std::u16string KXExcelNumber::getThousandSepartor(std::uint64_t type) { return KXNumberUtils::getThousandSepartor(type); }

std::u16string KXExcelNumber::getDecimalSepartor(std::uint64_t type) { return KXNumberUtils::getDecimalSepartor(type); }

void KXExcelNumber::valideNumbers(std::u16string_view text) {
    std::u16string t = removingAll(text, u" ");
    // One pair of parentheses round an unsigned number makes it negative, as accounts write it.
    bool inParentheses = false;
    if (t.find_first_of(u"()") != std::u16string::npos) {
        // The search from index 1 must first land on the closing parenthesis. "(1,234)" passes,
        // while "((5))", "(1-2)" and "(5)x" fail and are not numbers.
        bool onePair = t.size() > 2 && t.front() == u'(' && t.back() == u')' &&
                       t.find_first_of(u"()-", 1) == t.size() - 1;
        if (!onePair) {
            isNumber_ = false;
            return;
        }
        t = t.substr(1, t.size() - 2);
        inParentheses = true;
    }
    // Every number form has a digit: most words are told apart here, without a pattern.
    if (std::none_of(t.begin(), t.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; })) {
        isNumber_ = false;
        return;
    }
    // Comma rules yield types 0, 9, 2, 4 and 6 (general, percent, grouped, and two currency
    // forms); dot rules yield 1, 8, 3, 5 and 7.
    isNumber_ = commaGroups_ ? valideNumbersWithThousandSepartorComma(t) : valideNumbersWithThousandSepartorDot(t);
    if (!isNumber_) return;
    // The symbol must be stored first, because numberFormatCodeWith reads currencySymbol_.
    if (isCurrency(type_)) currencySymbol_ = KXNumberUtils::getSymbol(t);
    if (isThousandSepartorNumber(type_) || isCurrency(type_)) formatCode_ = numberFormatCodeWith(t, type_);
    // Text with more than 15 significant digits, or with a leading zero such as "007", stays text,
    // and any format derived for it is dropped.
    if (!isPlainNumeral(t)) {
        isNumber_ = false;
        formatCode_.reset();
        return;
    }
    readNumber_ = realNumber(t, type_);
    if (inParentheses) {
        // A value made only of zeros and points keeps no sign: "(0.00)" stores "0.00", not
        // "-0.00".
        if (readNumber_->find_first_not_of("0.") != std::string::npos) readNumber_->insert(readNumber_->begin(), '-');
        // For example, "(12.50)" of type 0 has no grouped format, so positiveFormat gives "0.00",
        // and the cell's format becomes "0.00_);(0.00)".
        formatCode_ = accountingFormat(formatCode_.value_or(positiveFormat(t)));
        numID_ = -1;
    } else if (isGeneralNumber(type_) || isPercentNumber(type_)) {
        // A number shows the decimals the page shows ("39.0" is not "39", "5.9%" not "5.90%"): the
        // built-in formats show none (General drops trailing zeros) or, for a percentage, none or two.
        const std::int32_t decimals = getDecimalLength(removingAll(t, u"%"), u"", decimalSepartor_);
        // "2.50" has 2 decimals and gets "0.00". "5.90%" also has 2 and keeps the built-in 10 that
        // realNumberFromPercent chose.
        const bool builtIn = isGeneralNumber(type_) ? decimals == 0 : decimals == 0 || decimals == 2;
        if (!builtIn) {
            formatCode_ = positiveFormat(t);
            numID_ = -1;
        }
    }
}

// The format of a plain number or a percentage that shows it with the page's decimals, for the
// parentheses of a negative number to go round.
std::string KXExcelNumber::positiveFormat(std::u16string_view t) const {
    const std::int32_t decimals = getDecimalLength(removingAll(t, u"%"), u"", decimalSepartor_);
    // "3.25%" gives "0.00%", and "7" gives "0".
    std::string digits = decimals > 0 ? "0." + std::string(static_cast<size_t>(decimals), '0') : "0";
    return isPercentNumber(type_) ? digits + "%" : digits;
}

bool KXExcelNumber::valideNumbersWithThousandSepartorComma(std::u16string_view t) {
    const auto& symbols = KXNumberUtils::supportCurrencySymbols();
    // The first validator that matches decides, so text that several patterns accept takes the
    // earliest type in this order.
    if (KXRegex::validateGeneralNumbersDecimalSepartorByDot(t)) {
        numID_ = 0;
        type_ = 0;
    } else if (KXRegex::validatePercentNumbersDecimalSepartorByDot(t)) {
        numID_ = 9;
        type_ = 9;
    } else if (KXRegex::validateNumbersWithThousandSepartorByComma(t)) {
        type_ = 2;
    } else if (KXRegex::validateCurrencyNumberSBNSC(t, symbols)) {
        type_ = 4;
    } else if (KXRegex::validateCurrencyNumberSANSC(t, symbols)) {
        type_ = 6;
    } else {
        return false;
    }
    decimalSepartor_ = getDecimalSepartor(type_);
    // General and percent types leave thousandSepartor_ as it was.
    if (!isGeneralNumber(type_) && !isPercentNumber(type_)) thousandSepartor_ = getThousandSepartor(type_);
    return true;
}

bool KXExcelNumber::valideNumbersWithThousandSepartorDot(std::u16string_view t) {
    const auto& symbols = KXNumberUtils::supportCurrencySymbols();
    if (KXRegex::validateGeneralNumbersDecimalSepartorByComma(t)) {
        numID_ = 0;
        type_ = 1;
    } else if (KXRegex::validatePercentNumbersDecimalSepartorByComma(t)) {
        numID_ = 9;
        type_ = 8;
    } else if (KXRegex::validateNumbersWithThousandSepartorByDot(t)) {
        type_ = 3;
    } else if (KXRegex::validateCurrencyNumberSBNSD(t, symbols)) {
        type_ = 5;
    } else if (KXRegex::validateCurrencyNumberSANSD(t, symbols)) {
        type_ = 7;
    } else {
        return false;
    }
    decimalSepartor_ = getDecimalSepartor(type_);
    if (!isGeneralNumber(type_) && !isPercentNumber(type_)) thousandSepartor_ = getThousandSepartor(type_);
    return true;
}

std::string KXExcelNumber::numberFormatCodeWith(std::u16string_view t, std::uint64_t type) const {
    if (isGeneralNumber(type)) return "";
    const std::u16string symbol = currencySymbol_.value_or(u"");
    std::int32_t n = getDecimalLength(t, symbol, decimalSepartor_);
    if (symbol.empty()) return KXNumberUtils::numberCodeWithDecimalLength(n);
    return KXNumberUtils::currencyFormatWithDecimalLength(n, symbol, type);
}

std::int32_t KXExcelNumber::getDecimalLength(std::u16string_view text, std::u16string_view currencySymbol,
                                             std::u16string_view decimalSepartor) {
    std::optional<std::u16string_view> symbol;
    // An empty symbol is passed on as no symbol at all.
    if (!currencySymbol.empty()) symbol = currencySymbol;
    return static_cast<std::int32_t>(KXNumberUtils::getDecimalLength(text, symbol, decimalSepartor));
}

std::string KXExcelNumber::realNumber(std::u16string_view t, std::uint64_t type) {
    const std::u16string decimal = getDecimalSepartor(type);
    // For example, "3,5" of type 1 becomes "3.5".
    if (isGeneralNumber(type)) return ascii(decimal == u"," ? replacingAll(t, u',', u'.') : std::u16string(t));
    if (isPercentNumber(type)) return realNumberFromPercent(t, decimal);
    std::u16string s(t);
    if (isCurrency(type))
        for (const std::u16string& symbol : KXNumberUtils::supportCurrencySymbols()) s = removingAll(s, symbol);
    s = removingAll(s, u" ");
    const std::u16string thousands = getThousandSepartor(type);
    s = removingAll(s, thousands);
    // For example, "1.234,56" of type 3 loses its points to become "1234,56" and then "1234.56".
    if (thousands == u".") s = replacingAll(s, u',', u'.');
    return ascii(s);
}

std::string KXExcelNumber::realNumberFromPercent(std::u16string_view t, std::u16string_view decimalSepartor) {
    std::u16string u = removingAll(t, u"%");
    if (decimalSepartor == u",") u = replacingAll(u, u',', u'.');
    numID_ = std::count(u.begin(), u.end(), u'.') == 1 ? 10 : 9;
    // "12.5%" prints as "0.125000" and is trimmed to "0.125"; "100%" prints "1.000000" and becomes
    // "1".
    const std::string v = kx::format("%lf", kx::parseDouble(ascii(u)).value_or(0.0) * 0.01);
    const size_t point = v.find('.');
    // Output with no point, or with more than one, is returned untrimmed.
    if (point == std::string::npos || v.find('.', point + 1) != std::string::npos) return v;
    const size_t last = v.find_last_not_of('0');
    return last == point ? v.substr(0, point) : v.substr(0, last + 1);
}

bool KXExcelNumber::isPlainNumeral(std::u16string_view t) const {
    std::u16string integer, fraction;
    bool afterDecimal = false;
    for (char16_t c : t) {
        if (c == decimalSepartor_.front()) {
            afterDecimal = true;
        } else if (c >= u'0' && c <= u'9') {
            (afterDecimal ? fraction : integer).push_back(c);
        }
    }
    // Only the integer digits are checked here, so "0.5" passes while "012" does not.
    if (integer.size() > 1 && integer.front() == u'0') return false;
    size_t firstNonZero = integer.find_first_not_of(u'0');
    size_t significant = firstNonZero == std::u16string::npos ? 0 : integer.size() - firstNonZero;
    while (!fraction.empty() && fraction.back() == u'0') fraction.pop_back();
    // "0.00120" has no significant integer digits; its fraction trims to "0012", which leaves 2
    // significant digits.
    if (significant == 0) {
        size_t lead = fraction.find_first_not_of(u'0');
        significant = lead == std::u16string::npos ? 0 : fraction.size() - lead;
    } else {
        significant += fraction.size();
    }
    return significant <= kMaxSignificantDigits;
}
