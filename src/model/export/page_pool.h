#pragma once
// The schedule of a batch run over several off-screen pages (or plain workers): files start
// in list order, each on a free page, whose one thread does every item given to it, and
// their outcomes are taken in list order, so a run on many pages counts, reports and ends as
// one that does the files one after another.
#include <exception>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

namespace norv::PagePool {

// Does item `item` on page `page`, on that page's thread; its outcome is kept by the caller.
using Work = std::function<void(int item, int page)>;
// Takes one finished item on the calling thread, in list order; error holds what escaped
// Work (nothing when it returned).
using Take = std::function<void(int item, std::exception_ptr error)>;

// Told on the calling thread, in list order, that an item is about to start (stop was not
// requested before it, and the item starts even when stop is requested meanwhile).
using Starting = std::function<void(int item)>;

// Runs items 0 … keys.size()−1 on `pages` pages (at least one). An item starts on the
// lowest free page once every earlier item has started, never while an item with the same
// key runs (they would write the same files), and never once stop is requested. Every
// started item is finished and taken, and every thread joined, before it returns. Item 0
// goes to page 0. Returns true when stop kept an item from starting. Blocks.
bool run(const std::vector<std::string>& keys, int pages, std::stop_token stop, const Work& work, const Take& take,
         const Starting& starting = {});

// The same for items that each hold several keys: an item never starts while another
// item sharing one of its keys runs.
bool run(const std::vector<std::vector<std::string>>& keys, int pages, std::stop_token stop, const Work& work,
         const Take& take, const Starting& starting = {});

} // namespace norv::PagePool
