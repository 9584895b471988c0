#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>

namespace {

// The screens draw their icons with the shipped icon font, found in the source tree's data folder
// (loaded once per process, so before the first test).
class AssetsEnvironment : public ::testing::Environment {
public:
    void SetUp() override { qputenv("KORVEX_ASSETS_DIR", QByteArray(KORVEX_SOURCE_ASSETS)); }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new AssetsEnvironment);

}  // namespace
