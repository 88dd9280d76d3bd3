#pragma once
// The fixed parts of the report page: its style, its skeleton and its script (plain CSS, HTML and
// JavaScript of our own; the data comes in JSON blocks "run-data", "trace-data", "frame-data").
// Opened with "#selftest" the script checks itself and writes the outcome into #selftest.
namespace sim {
const char* ReportCss();
const char* ReportBody();
const char* ReportScript();
}  // namespace sim
