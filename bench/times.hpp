// The repetitions of one timed step: their median and spread.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace vadrelo::bench {

struct Times {
    std::vector<double> values;  // one per repetition, in the caller's unit

    double median() const {
        if (values.empty()) return 0;
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        const std::size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    double min() const { return values.empty() ? 0 : *std::min_element(values.begin(), values.end()); }
    double max() const { return values.empty() ? 0 : *std::max_element(values.begin(), values.end()); }
};

}  // namespace vadrelo::bench
