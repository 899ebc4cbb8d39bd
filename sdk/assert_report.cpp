/*
 * Collects every failed-check report in one process-wide list behind a single mutex, so any thread
 * can append, count, read back or clear reports.
 */
#include "assert_report.h"

#include <cstdio>
#include <mutex>
#include <vector>

namespace {
std::mutex reportsLock;
std::vector<AssertReport>& Reports() {
    static std::vector<AssertReport> reports;
    return reports;
}
} // namespace

void assert1(int line, const char* file) {
    AssertReport report{line, {}};
    // A longer path is cut to 31 characters, and a null file is recorded as an empty name.
    std::snprintf(report.file, sizeof report.file, "%s", file != nullptr ? file : "");
    const std::lock_guard<std::mutex> guard(reportsLock);
    Reports().push_back(report);
}

int AssertReports::Count() {
    const std::lock_guard<std::mutex> guard(reportsLock);
    return static_cast<int>(Reports().size());
}

AssertReport AssertReports::At(int index) {
    const std::lock_guard<std::mutex> guard(reportsLock);
    // at() throws std::out_of_range for any index outside the list; a negative index becomes a
    // huge size_t and also throws.
    return Reports().at(static_cast<std::size_t>(index));
}

void AssertReports::Clear() {
    const std::lock_guard<std::mutex> guard(reportsLock);
    Reports().clear();
}
