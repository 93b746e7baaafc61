#include "draw/Matching.h"

#include <algorithm>
#include <stdexcept>

namespace kestrova::draw {

Matcher::Matcher(int n)
    : n_(n),
      presentCount_(n),
      adj_(static_cast<size_t>(n) * n, 0),
      nbrs_(n),
      alive_(n, 1),
      match_(n, -1),
      parent_(n, -1),
      base_(n),
      used_(n, 0),
      blossom_(n, 0),
      lcaMark_(n, 0) {
    queue_.reserve(n);
}

void Matcher::addEdge(int u, int v) {
    if (u == v || hasEdge(u, v)) return;
    adj_[static_cast<size_t>(u) * n_ + v] = 1;
    adj_[static_cast<size_t>(v) * n_ + u] = 1;
    nbrs_[u].push_back(v);
    nbrs_[v].push_back(u);
}

int Matcher::lca(int a, int b) {
    ++lcaStamp_;
    for (;;) {
        a = base_[a];
        lcaMark_[a] = lcaStamp_;
        if (match_[a] == -1) break;
        a = parent_[match_[a]];
    }
    for (;;) {
        b = base_[b];
        if (lcaMark_[b] == lcaStamp_) return b;
        b = parent_[match_[b]];
    }
}

void Matcher::markPath(int v, int b, int child) {
    while (base_[v] != b) {
        blossom_[base_[v]] = 1;
        blossom_[base_[match_[v]]] = 1;
        parent_[v] = child;
        child = match_[v];
        v = parent_[match_[v]];
    }
}

// One breadth-first search for an augmenting path from `root`, contracting odd cycles as it goes.
// Returns the unmatched vertex at the far end of the path, or -1; `used_` then holds the even vertices.
int Matcher::findPath(int root) {
    std::fill(used_.begin(), used_.end(), 0);
    std::fill(parent_.begin(), parent_.end(), -1);
    for (int i = 0; i < n_; ++i) base_[i] = i;
    queue_.clear();
    used_[root] = 1;
    queue_.push_back(root);
    for (size_t head = 0; head < queue_.size(); ++head) {
        int v = queue_[head];
        for (int to : nbrs_[v]) {
            if (!alive_[to] || base_[v] == base_[to] || match_[v] == to) continue;
            if (to == root || (match_[to] != -1 && parent_[match_[to]] != -1)) {
                int curbase = lca(v, to);
                std::fill(blossom_.begin(), blossom_.end(), 0);
                markPath(v, curbase, to);
                markPath(to, curbase, v);
                for (int i = 0; i < n_; ++i) {
                    if (alive_[i] && blossom_[base_[i]]) {
                        base_[i] = curbase;
                        if (!used_[i]) {
                            used_[i] = 1;
                            queue_.push_back(i);
                        }
                    }
                }
            } else if (parent_[to] == -1) {
                parent_[to] = v;
                if (match_[to] == -1) return to;
                int next = match_[to];
                used_[next] = 1;
                queue_.push_back(next);
            }
        }
    }
    return -1;
}

bool Matcher::augmentFrom(int root) {
    if (!alive_[root] || match_[root] != -1) return false;
    int v = findPath(root);
    if (v == -1) return false;
    while (v != -1) {
        int pv = parent_[v];
        int ppv = match_[pv];
        match_[v] = pv;
        match_[pv] = v;
        v = ppv;
    }
    return true;
}

int Matcher::maximise() {
    // A greedy start, then one search from each unmatched vertex: a vertex without an augmenting
    // path now never gains one later in the same run.
    for (int v = 0; v < n_; ++v) {
        if (!alive_[v] || match_[v] != -1) continue;
        for (int to : nbrs_[v]) {
            if (alive_[to] && match_[to] == -1) {
                match_[v] = to;
                match_[to] = v;
                break;
            }
        }
    }
    for (int v = 0; v < n_; ++v) augmentFrom(v);
    int pairs = 0;
    for (int v = 0; v < n_; ++v)
        if (alive_[v] && match_[v] > v) ++pairs;
    return pairs;
}

bool Matcher::perfect() const {
    for (int v = 0; v < n_; ++v)
        if (alive_[v] && match_[v] == -1) return false;
    return true;
}

std::vector<uint8_t> Matcher::partnersKeepingPerfect(int u) {
    int up = match_[u];
    if (up == -1) throw std::logic_error("partnersKeepingPerfect needs a perfect matching");
    // Without u, its mate is the only unmatched vertex; the vertices a search from it reaches at even
    // distance are exactly those that some maximum matching of the rest leaves uncovered.
    alive_[u] = 0;
    match_[u] = -1;
    match_[up] = -1;
    int end = findPath(up);
    std::vector<uint8_t> result = used_;
    alive_[u] = 1;
    match_[u] = up;
    match_[up] = u;
    if (end != -1) throw std::logic_error("matching was not maximum");
    return result;
}

void Matcher::remove(int v) {
    if (!alive_[v]) return;
    if (match_[v] != -1) match_[match_[v]] = -1;
    match_[v] = -1;
    alive_[v] = 0;
    --presentCount_;
}

bool Matcher::removePair(int u, int v) {
    int up = match_[u];
    int vp = match_[v];
    remove(u);
    remove(v);
    if (up == v) return true;
    if (up == -1 || vp == -1) return perfect();
    return augmentFrom(up);
}

}  // namespace kestrova::draw
