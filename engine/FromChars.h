// std::from_chars for every number type the game reads. libc++ (the browser build's) has no
// floating-point from_chars; there the decimal is read with strtod from a copy of the
// characters from_chars would take, so both libraries accept the same texts.
#pragma once
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>
#include <system_error>
#include <type_traits>

namespace ch {

template <typename T>
std::from_chars_result fromChars(const char* first, const char* last, T& value) {
#if defined(_LIBCPP_VERSION)
    if constexpr (std::is_floating_point_v<T>) {
        // Only what from_chars' general format takes: an optional '-', digits with an
        // optional point, an optional exponent (no blanks, no '+', no hex), or inf / nan.
        const char* p = first;
        if (p != last && *p == '-') ++p;
        auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
        const char* q = p;
        bool digits = false;
        while (q != last && isDigit(*q)) ++q, digits = true;
        if (q != last && *q == '.') {
            ++q;
            while (q != last && isDigit(*q)) ++q, digits = true;
        }
        if (digits && q != last && (*q == 'e' || *q == 'E')) {
            const char* e = q + 1;
            if (e != last && (*e == '+' || *e == '-')) ++e;
            if (e != last && isDigit(*e)) {
                while (e != last && isDigit(*e)) ++e;
                q = e;
            }
        }
        if (!digits) {
            // inf, infinity, nan: letters only, the way from_chars spells them.
            q = p;
            while (q != last && ((*q >= 'a' && *q <= 'z') || (*q >= 'A' && *q <= 'Z'))) ++q;
        }
        const std::string text(first, q);
        if (q == p) return {first, std::errc::invalid_argument};
        char* end = nullptr;
        errno = 0;
        T read;
        if constexpr (std::is_same_v<T, float>)
            read = std::strtof(text.c_str(), &end);
        else if constexpr (std::is_same_v<T, double>)
            read = std::strtod(text.c_str(), &end);
        else
            read = std::strtold(text.c_str(), &end);
        if (end == text.c_str()) return {first, std::errc::invalid_argument};
        const char* stop = first + (end - text.c_str());
        if (errno == ERANGE) return {stop, std::errc::result_out_of_range};
        value = read;
        return {stop, std::errc()};
    } else {
        return std::from_chars(first, last, value);
    }
#else
    return std::from_chars(first, last, value);
#endif
}

}  // namespace ch
