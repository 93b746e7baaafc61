#pragma once
// Maximum matching in a general graph (Edmonds' blossom method), over a vertex set from which
// vertices can be removed one at a time. The draw uses it to know, before fixing a pair, whether the
// teams left over can still all be paired.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestrova::draw {

class Matcher {
  public:
    /// An empty graph on vertices 0..n-1 (all present).
    explicit Matcher(int n);

    /// Adds the undirected edge u-v (u != v). Edges are added before matching starts.
    void addEdge(int u, int v);
    bool hasEdge(int u, int v) const { return adj_[static_cast<size_t>(u) * n_ + v] != 0; }

    int size() const { return n_; }
    bool present(int v) const { return alive_[v] != 0; }
    /// The number of vertices still present.
    int presentCount() const { return presentCount_; }
    /// The vertex matched to v, or -1.
    int mate(int v) const { return match_[v]; }

    /// Grows the current matching to a maximum matching of the present vertices; returns its size.
    int maximise();
    /// True when the current matching covers every present vertex.
    bool perfect() const;

    /// With the current matching perfect and u present: marks (result[v] = 1) every present v such
    /// that the present vertices without u and v still have a perfect matching. Only v adjacent to u
    /// can then be paired with u, but the marks are given for every vertex.
    std::vector<uint8_t> partnersKeepingPerfect(int u);

    /// Removes v; its mate, if any, is left unmatched.
    void remove(int v);

    /// Removes u and v and repairs the matching of the rest, which must be possible
    /// (v marked by partnersKeepingPerfect(u)). Returns false when the rest is left short.
    bool removePair(int u, int v);

    /// One search for an augmenting path from the unmatched present vertex `root`; true when the
    /// matching grew.
    bool augmentFrom(int root);

    /// The matching and the present vertices, to go back to after trying something.
    struct State {
        std::vector<int> match;
        std::vector<uint8_t> alive;
        int presentCount = 0;
    };
    State state() const { return {match_, alive_, presentCount_}; }
    void setState(const State& s) {
        match_ = s.match;
        alive_ = s.alive;
        presentCount_ = s.presentCount;
    }

    /// After a search that found no augmenting path, the vertices it reached at even distance
    /// (those some maximum matching leaves uncovered, when the root was the only unmatched vertex).
    const std::vector<uint8_t>& evenMarks() const { return used_; }

  private:
    int findPath(int root);
    int lca(int a, int b);
    void markPath(int v, int b, int child);

    int n_;
    int presentCount_;
    std::vector<uint8_t> adj_;
    std::vector<std::vector<int>> nbrs_;
    std::vector<uint8_t> alive_;
    std::vector<int> match_;
    // Search state.
    std::vector<int> parent_, base_, queue_;
    std::vector<uint8_t> used_, blossom_;
    std::vector<int> lcaMark_;
    int lcaStamp_ = 0;
};

}  // namespace kestrova::draw
