#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>

namespace {

// The reports find their fonts and logo in the source tree's data folder.
class AssetsEnvironment : public ::testing::Environment {
public:
    void SetUp() override { qputenv("KORVEX_ASSETS_DIR", QByteArray(KORVEX_SOURCE_ASSETS)); }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new AssetsEnvironment);

}  // namespace
