/*
 * Passes the view's bytes, decoded as UTF-8 by explicit length, to Qt's debug output.
 */
#include "database/debug_print.h"

#include <QDebug>
#include <QString>

namespace korvex::database {

void debugPrint(std::string_view line) {
    qDebug().noquote() << QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
}

}  // namespace korvex::database
