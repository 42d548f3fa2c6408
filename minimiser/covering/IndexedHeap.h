// A heap of the items 0..n-1 that knows where each item lies, so that an item whose key
// changed moves to its place and any item can leave: the local searches' and the greedy
// covers' queues of columns.
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

namespace covering {

/// `Before(a, b)` is true when a comes out before b. When it is a strict total order, the
/// items that come out (and firstExcept) depend on the keys alone, not on the heap's layout.
/// Four children per node: half the levels of a binary heap, and a node's children lie side
/// by side.
template <class Before> class IndexedHeap {
public:
    IndexedHeap(int items, Before before) : position(items, -1), before(std::move(before)) {}

    bool empty() const { return heap.empty(); }
    int size() const { return static_cast<int>(heap.size()); }
    int top() const { return heap.front(); }
    bool contains(int item) const { return position[item] >= 0; }

    /// Builds the heap at once from `items` (each at most once), dropping what it held.
    void assign(std::vector<int> items) {
        for (int item : heap) {
            position[item] = -1;
        }
        heap = std::move(items);
        for (int at = 0; at < size(); ++at) {
            position[heap[at]] = at;
        }
        for (int at = size() / kArity + 1; at-- > 0;) {
            if (at < size()) {
                siftDown(at);
            }
        }
    }

    void push(int item) {
        heap.push_back(item);
        position[item] = size() - 1;
        siftUp(size() - 1);
    }

    int pop() {
        const int item = heap.front();
        erase(item);
        return item;
    }

    void erase(int item) {
        const int at = position[item];
        const int last = heap.back();
        heap.pop_back();
        position[item] = -1;
        if (last != item) {
            place(at, last);
            update(last);
        }
    }

    /// Moves an item whose key changed, either way, to its place.
    void update(int item) {
        siftUp(position[item]);
        siftDown(position[item]);
    }

    /// The first item other than `except`, or -1 when there is none.
    int firstExcept(int except) const {
        if (heap.empty()) {
            return -1;
        }
        if (heap.front() != except) {
            return heap.front();
        }
        int best = -1;
        const int last = std::min(kArity, size() - 1);
        for (int at = 1; at <= last; ++at) {
            if (best < 0 || before(heap[at], best)) {
                best = heap[at];
            }
        }
        return best;
    }

private:
    static constexpr int kArity = 4;

    void place(int at, int item) {
        heap[at] = item;
        position[item] = at;
    }

    void siftUp(int at) {
        const int item = heap[at];
        while (at > 0) {
            const int parent = (at - 1) / kArity;
            if (!before(item, heap[parent])) {
                break;
            }
            place(at, heap[parent]);
            at = parent;
        }
        place(at, item);
    }

    void siftDown(int at) {
        const int item = heap[at];
        for (;;) {
            const int first = kArity * at + 1;
            if (first >= size()) {
                break;
            }
            int child = first;
            const int end = std::min(first + kArity, size());
            for (int k = first + 1; k < end; ++k) {
                if (before(heap[k], heap[child])) {
                    child = k;
                }
            }
            if (!before(heap[child], item)) {
                break;
            }
            place(at, heap[child]);
            at = child;
        }
        place(at, item);
    }

    std::vector<int> heap;
    std::vector<int> position; // of every item in `heap`, -1 when it is not there
    Before before;
};

} // namespace covering
