#include <gtest/gtest.h>

#include <QBuffer>
#include <algorithm>

#include "core/bounded_read.h"

namespace korvex {
namespace {

// A device over fixed bytes that remembers the largest read it was asked for: Qt reserves what a
// read asks for before the device answers, so that is what a read of a small file costs.
class RecordingDevice : public QIODevice {
public:
    explicit RecordingDevice(QByteArray bytes) : bytes_(std::move(bytes)) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    qint64 largestRequest = 0;

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        largestRequest = std::max(largestRequest, maxSize);
        const qint64 n = std::min<qint64>(maxSize, bytes_.size() - position_);
        std::copy_n(bytes_.constData() + position_, n, data);
        position_ += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }
    bool isSequential() const override { return true; }

private:
    QByteArray bytes_;
    qint64 position_ = 0;
};

TEST(BoundedRead, ReadsUpToTheLimitAndRefusesMore) {
    const qint64 limit = 3 * kBoundedReadPiece + 10;
    struct Case {
        qint64 size;
        bool read;
    } cases[] = {{0, true},          {1, true},         {kBoundedReadPiece, true},
                 {limit - 1, true},  {limit, true},     {limit + 1, false},
                 {limit + kBoundedReadPiece, false}};
    for (const Case& c : cases) {
        QByteArray content(static_cast<qsizetype>(c.size), '\0');
        for (qsizetype i = 0; i < content.size(); ++i)
            content[i] = static_cast<char>(i * 31);
        QBuffer buffer(&content);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        const auto bytes = readAtMost(buffer, limit);
        EXPECT_EQ(bytes.has_value(), c.read) << c.size;
        if (bytes)
            EXPECT_EQ(*bytes, content) << c.size;
    }
}

// A player file of a few hundred bytes against the 128 MiB limit of player files: no read may
// ask for the limit (it made every import reserve 128 MiB).
TEST(BoundedRead, SmallFileUnderLargeLimitNeverAsksForTheLimit) {
    RecordingDevice device(R"({"exportVersion":"2.0","player":{"id":"7","name":"Ada"},"sessions":[]})");
    const auto bytes = readAtMost(device, 128LL * 1024 * 1024);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), 70);
    EXPECT_LE(device.largestRequest, kBoundedReadPiece);
}

}  // namespace
}  // namespace korvex
