#pragma once
#include <QIODevice>

#include <zip.h>

// One entry of a zip archive (an .xlsx or .docx) read as a stream, cut off
// past `limit` unpacked bytes: a damaged or hostile file may claim any size,
// or a false one, so what is read is counted, not what the entry says.
class ZipPart : public QIODevice {
public:
    ZipPart(zip_t* zip, zip_int64_t index, qint64 limit);
    ~ZipPart() override;
    ZipPart(const ZipPart&) = delete;
    ZipPart& operator=(const ZipPart&) = delete;

    bool isSequential() const override { return true; }
    // The entry could not be opened, or its data is damaged.
    bool failed() const { return !f_ || failed_; }
    // More than the limit was unpacked; reading stopped there.
    bool overLimit() const { return over_; }
    qint64 unpacked() const { return read_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    zip_file_t* f_;
    qint64 limit_;
    qint64 read_ = 0;
    bool failed_ = false, over_ = false;
};
