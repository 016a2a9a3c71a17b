// Making the demo rows part by part on several threads while this thread writes them: the
// writer takes the parts in their order and each part's rows in the order made, so the
// database receives exactly what making the parts one after another would give it, whatever
// the number of threads. Memory stays bounded: a thread starts a part only a few parts
// ahead of the writer, and waits while the writer has not taken a part's rows.
#pragma once

#include <cstddef>
#include <functional>

#include "payroll/DemoRowSink.h"

namespace payroll {

// Calls make(part, sink) for every part from 0 to count - 1, on `threads` threads (on this
// thread alone when `threads` is 1), the rows of every part reaching `writer` in part order.
// An error of a part is raised here once the parts before it are written; the other parts
// are then given up. `written`, when given, is called with each part once its rows are all
// in `writer`, on this thread.
void MakePartsInOrder(size_t count, int threads,
                      const std::function<void(size_t part, DemoRowSink& sink)>& make,
                      DemoRowSink& writer,
                      const std::function<void(size_t part)>& written = nullptr);

}  // namespace payroll
