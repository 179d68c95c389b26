#include "report.h"

namespace kestralo {

namespace {

// What the buffer holds before it goes to the stream.
constexpr size_t block_bytes = 1 << 16;

} // namespace

FindingReport::FindingReport(std::FILE* out, std::string_view name)
    : out_(out), name_(name), buffer_(block_bytes), at_(buffer_.data()) {}

void FindingReport::makeRoom(size_t bytes) {
    flush();
    if (buffer_.size() < bytes) {
        buffer_.resize(bytes);
        at_ = buffer_.data();
    }
}

void FindingReport::flush() {
    std::fwrite(buffer_.data(), 1, static_cast<size_t>(at_ - buffer_.data()), out_);
    at_ = buffer_.data();
}

} // namespace kestralo
