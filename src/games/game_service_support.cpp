#include "games/game_service_support.h"

#include <QDebug>

#include "core/logging/app_logger.h"

namespace korvex::game_log {

void debug(const char* tag, const std::string& line) {
    qDebug().noquote() << QString::fromUtf8(tag) << QString::fromStdString(line);
}

void error(const char* tag, const std::string& line) {
    AppLogger::logError(line, tag);
}

std::string describe(const std::exception& e) {
    return std::string("Exception: ") + e.what();
}

}  // namespace korvex::game_log
