#pragma once
// Numbers in labels carry a leading sign position: a blank before a number that is not
// negative, a minus before a negative one, no grouping (" 1082", "-3").

#include <QString>

inline QString leading_sign(long long n) {
    return (n < 0 ? QString() : QStringLiteral(" ")) + QString::number(n);
}

// The score label: the percentage directly followed by "%" (" 0%", " 66%").
inline QString score_text(long long percent) {
    return leading_sign(percent) + QLatin1Char('%');
}
