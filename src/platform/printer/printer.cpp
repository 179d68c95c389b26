#include "printer.h"
#include "printer_testing.h"

#include "cp437.h"
#include "listingout.h"

#include <cups/cups.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace kestralo {

namespace {

PrinterCapture* capture = nullptr;

// A scheduler that is gone, frozen or slow must not hold the program for long.
constexpr int connect_ms = 2000;
constexpr double reply_seconds = 2.0;

int stopWaiting(http_t*, void*) {
    return 0;
}

// A write to a scheduler that went away must fail, not end the program.
struct IgnorePipe {
    struct sigaction old {};
    IgnorePipe() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGPIPE, &ignore, &old);
    }
    ~IgnorePipe() { sigaction(SIGPIPE, &old, nullptr); }
};

// Our own connection to the scheduler, with short time-outs, for every call.
http_t* connectScheduler() {
    cupsSetServer(nullptr); // the server of the environment and client.conf as they are now
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                connect_ms, nullptr);
    if (http) httpSetTimeout(http, reply_seconds, stopWaiting, nullptr);
    return http;
}

// The destination the print service's rules choose: LPDEST, PRINTER, the lpoptions
// default, the server default.
cups_dest_t* defaultDestination(http_t* http) {
    return cupsGetNamedDest(http, nullptr, nullptr);
}

// True when the comma-separated `reasons` hold `keyword`, bare or as its -error or
// -report form.
bool hasReason(const char* reasons, const char* keyword) {
    const size_t len = std::strlen(keyword);
    for (const char* p = reasons; p && *p;) {
        const char* end = std::strchr(p, ',');
        const size_t n = end ? static_cast<size_t>(end - p) : std::strlen(p);
        if (n >= len && std::strncmp(p, keyword, len) == 0) {
            const char* suffix = p + len;
            const size_t rest = n - len;
            if (rest == 0 || (rest == 6 && std::strncmp(suffix, "-error", 6) == 0) ||
                (rest == 7 && std::strncmp(suffix, "-report", 7) == 0))
                return true;
        }
        p = end ? end + 1 : nullptr;
    }
    return false;
}

int destinationStatus(const cups_dest_t* dest) {
    const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
    const char* accepting =
        cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    const char* reasons = cupsGetOption("printer-state-reasons", dest->num_options, dest->options);
    int status = printer_ready;
    if ((state && std::atoi(state) == IPP_PSTATE_STOPPED) ||
        (accepting && std::strcmp(accepting, "true") != 0))
        status |= printer_bit::io_error;
    if (hasReason(reasons, "media-empty")) status |= printer_bit::out_of_paper;
    if (hasReason(reasons, "offline")) status &= ~printer_bit::selected;
    return status;
}

// The job being written; there is one at a time.
struct Job {
    http_t* http = nullptr;
    cups_dest_t* dest = nullptr;
    cups_dinfo_t* info = nullptr;
    int id = 0;
    bool lost = false;
    ListingEncoder encoder;
    std::string out; // the converted bytes of one write
    std::FILE* stream = nullptr;
    IgnorePipe* pipe = nullptr;
};
Job* current = nullptr;

void freeJob(Job* job) {
    if (job->info) cupsFreeDestInfo(job->info);
    if (job->dest) cupsFreeDests(1, job->dest);
    if (job->http) httpClose(job->http);
    delete job->pipe;
    delete job;
}

ssize_t jobWrite(void* cookie, const char* buf, size_t size) {
    Job* job = static_cast<Job*>(cookie);
    if (job->lost) return static_cast<ssize_t>(size); // the rest goes nowhere
    job->out.clear();
    job->encoder.encode({buf, size}, job->out);
    if (capture) {
        capture->jobs.back() += job->out;
    } else if (cupsWriteRequestData(job->http, job->out.data(), job->out.size()) !=
               HTTP_STATUS_CONTINUE) {
        job->lost = true;
    }
    return static_cast<ssize_t>(size);
}

int jobClose(void*) {
    return 0;
}

// A sheet of Letter, in hundredths of a millimetre, where the destination names no media.
constexpr int letter_width = 21590, letter_length = 27940;
constexpr int listing_columns = 80;

// A count per inch, in hundredths, a hair above `count` over `size` (hundredths of a
// millimetre): the text filter rounds the count that fits down, so exactly `count` fit.
int perInch(int count, int size) {
    return static_cast<int>(static_cast<long long>(count) * 254000 / size) + 1;
}

void addPerInch(const char* name, int hundredths, int& num, cups_option_t*& options) {
    char value[16];
    std::snprintf(value, sizeof value, "%d.%02d", hundredths / 100, hundredths % 100);
    num = cupsAddOption(name, value, num, &options);
}

// The text filter's options that put `lines` lines on one sheet of the destination's
// default media and 80 columns across it. The margins are 0: the listing brings its
// own blank lines and indent, and its heads and feet must stand on every sheet.
int textFilterOptions(Job* job, int lines, cups_option_t*& options) {
    // The queue's own default, which its filters use; the library's "default media"
    // can name another one (Letter on an A4 queue of a driver).
    cups_size_t media{};
    ipp_attribute_t* media_default = cupsFindDestDefault(job->http, job->dest, job->info, "media");
    const char* name = media_default ? ippGetString(media_default, 0, nullptr) : nullptr;
    if (!name ||
        !cupsGetDestMediaByName(job->http, job->dest, job->info, name, CUPS_MEDIA_FLAGS_DEFAULT,
                                &media) ||
        media.width <= 0 || media.length <= 0) {
        media.width = letter_width;
        media.length = letter_length;
    }
    int num = 0;
    addPerInch("lpi", perInch(lines, media.length), num, options);
    addPerInch("cpi", perInch(listing_columns, media.width), num, options);
    for (const char* margin : {"page-top", "page-bottom", "page-left", "page-right"})
        num = cupsAddOption(margin, "0", num, &options);
    return num;
}

// Creates the job on the scheduler and opens its one document, plain text in UTF-8
// that the destination's filters lay out as `lines` lines a sheet, or raw bytes of
// code page 437; false when refused.
bool startJob(Job* job, const char* title, int lines) {
    job->http = connectScheduler();
    if (!job->http) return false;
    job->dest = defaultDestination(job->http);
    if (!job->dest) return false;
    job->info = cupsCopyDestInfo(job->http, job->dest);
    if (!job->info) return false;
    // The title is code page 437; the scheduler takes job names in UTF-8 and lists a
    // name that is not as "Untitled".
    const std::string jobname = title[0] ? cp437ToUtf8(title) : "KESTRALO";
    const bool raw = job->encoder.charset == Charset::cp437;
    cups_option_t* options = nullptr;
    const int num = raw ? 0 : textFilterOptions(job, lines, options);
    bool started = false;
    if (cupsCreateDestJob(job->http, job->dest, job->info, &job->id, jobname.c_str(), num,
                          options) <= IPP_STATUS_OK_EVENTS_COMPLETE) {
        started = cupsStartDestDocument(job->http, job->dest, job->info, job->id, jobname.c_str(),
                                        raw ? CUPS_FORMAT_RAW : CUPS_FORMAT_TEXT, 0, nullptr,
                                        1) == HTTP_STATUS_CONTINUE;
        if (!started) cupsCancelDestJob(job->http, job->dest, job->id);
    }
    cupsFreeOptions(num, options);
    return started;
}

// Ends the document; false when the scheduler did not take it whole.
bool finishJob(Job* job) {
    if (!job->lost &&
        cupsFinishDestDocument(job->http, job->dest, job->info) <= IPP_STATUS_OK_EVENTS_COMPLETE)
        return true;
    cupsCancelDestJob(job->http, job->dest, job->id);
    return false;
}

} // namespace

void setPrinterCapture(PrinterCapture* c) {
    capture = c;
}

int printerStatus(int) {
    // The print service has no port to initialise: both functions read the status.
    if (capture) return capture->status;
    IgnorePipe pipe;
    http_t* http = connectScheduler();
    if (!http) return printer_bit::timeout;
    int status = printer_bit::timeout;
    if (cups_dest_t* dest = defaultDestination(http)) {
        status = destinationStatus(dest);
        cupsFreeDests(1, dest);
    }
    httpClose(http);
    return status;
}

std::FILE* openPrinter(const char* title, int lines) {
    if (current) return nullptr;
    Job* job = new Job;
    job->encoder.charset = printCharset();
    if (capture) {
        if (!capture->start) {
            delete job;
            return nullptr;
        }
        capture->jobs.emplace_back();
    } else {
        job->pipe = new IgnorePipe;
        if (!startJob(job, title, lines)) {
            freeJob(job);
            return nullptr;
        }
    }
    cookie_io_functions_t io{};
    io.write = jobWrite;
    io.close = jobClose;
    job->stream = fopencookie(job, "w", io);
    if (!job->stream) {
        if (!capture) cupsCancelDestJob(job->http, job->dest, job->id);
        freeJob(job);
        return nullptr;
    }
    current = job;
    return job->stream;
}

int closePrinter(std::FILE* fp) {
    if (!current || fp != current->stream) return 0;
    Job* job = current;
    current = nullptr;
    std::fclose(fp); // hands the buffered rest to jobWrite
    bool whole = capture ? capture->accept : finishJob(job);
    freeJob(job);
    return whole ? 1 : 0;
}

bool isPrinter(const std::FILE* fp) {
    return current && fp == current->stream;
}

} // namespace kestralo
