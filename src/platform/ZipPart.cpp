#include "platform/ZipPart.h"

#include <algorithm>

ZipPart::ZipPart(zip_t* zip, zip_int64_t index, qint64 limit) : f_(zip_fopen_index(zip, index, 0)), limit_(limit)
{
    if (f_) QIODevice::open(QIODevice::ReadOnly);
}

ZipPart::~ZipPart()
{
    if (f_) zip_fclose(f_);
}

qint64 ZipPart::readData(char* data, qint64 maxSize)
{
    if (failed() || over_) return -1;
    // One byte past the limit is asked for, to tell "exactly the limit" from "more".
    const qint64 want = std::min(maxSize, limit_ + 1 - read_);
    const zip_int64_t n = zip_fread(f_, data, static_cast<zip_uint64_t>(want));
    if (n < 0) {
        failed_ = true;
        return -1;
    }
    read_ += n;
    if (read_ > limit_) {
        over_ = true;
        return -1;
    }
    return n;
}
