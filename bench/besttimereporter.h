/*
 * Passes each batch of runs on to the console reporter after noting the lowest time per benchmark
 * function, so printRatio has figures only once the benchmarks have run.
 */
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

// Keeps the fastest repetition of each benchmark while the console reporter prints them all.
class BestTimeReporter : public benchmark::ConsoleReporter
{
public:
    BestTimeReporter()
        : ConsoleReporter(OO_None)
    {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            // The function name leaves out arguments, so runs of one function with different
            // arguments share an entry.
            const std::string name = run.run_name.function_name;
            const auto found = m_best.find(name);
            const double time = run.GetAdjustedRealTime();
            m_best[name] = found == m_best.end() ? time : std::min(found->second, time);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Times of 6 and 3 print 2.00; a name without a recorded time, or a zero baseline, prints
    // nothing.
    void printRatio(const char *label, const std::string &measured,
                    const std::string &baseline) const
    {
        const auto a = m_best.find(measured);
        const auto b = m_best.find(baseline);
        if (a != m_best.end() && b != m_best.end() && b->second > 0)
            std::printf("%s %.2f\n", label, a->second / b->second);
    }

private:
    std::map<std::string, double> m_best;
};
