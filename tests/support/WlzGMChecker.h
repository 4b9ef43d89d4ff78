// A checker of geometric models for the tests: walks every ring of a model
// from its shells and checks what the constructors must keep true (rings
// closed with next and prev inverse, opposite an involution, uses and
// parents consistent, every element reached live and in its own pool slot,
// live counts equal to the live elements reached, every vertex in the hash
// bucket of its position, chains in order, shell boxes holding their
// vertices).  It reports the first fault as text, empty when there is none,
// with the numbers of elements reached.
//
// The rules common to 2D and 3D models are in the walk itself; what holds in
// one dimension only is in CheckLoopT2D / CheckLoopT3D and CheckEdgeT2D /
// CheckEdgeT3D, and CheckModel3D holds the 3D rules over the whole model
// (faces with two sides, disks as fans, shells as connected pieces).
#ifndef WLZ_TEST_WLZGMCHECKER_H
#define WLZ_TEST_WLZGMCHECKER_H

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "Wlz.h"

namespace wlzgm {

struct Report
{
  std::string error; // the first fault, empty when there is none
  int shells = 0, loopTs = 0, faces = 0, edges = 0, edgeTs = 0;
  int vertices = 0, vertexTs = 0, diskTs = 0;
  bool ok() const { return error.empty(); }
};

class Checker
{
public:
  explicit Checker(WlzGMModel *m) : m_(m) {}

  Report Run()
  {
    if(m_ == nullptr)
    {
      Fail("no model");
      return r_;
    }
    if(m_->type < WLZ_GMMOD_2I || m_->type > WLZ_GMMOD_3N)
    {
      Fail("model type");
      return r_;
    }
    is2D_ = m_->type == WLZ_GMMOD_2I || m_->type == WLZ_GMMOD_2D ||
            m_->type == WLZ_GMMOD_2N;
    isInt_ = m_->type == WLZ_GMMOD_2I || m_->type == WLZ_GMMOD_3I;
    for(auto p: {std::make_pair(&shells_, &m_->shellRes),
                 std::make_pair(&loopTs_, &m_->loopTRes),
                 std::make_pair(&faces_, &m_->faceRes),
                 std::make_pair(&edges_, &m_->edgeRes),
                 std::make_pair(&edgeTs_, &m_->edgeTRes),
                 std::make_pair(&vertices_, &m_->vertexRes),
                 std::make_pair(&vertexTs_, &m_->vertexTRes),
                 std::make_pair(&diskTs_, &m_->diskTRes)})
      p.first->v.assign((size_t)std::max(p.second->nextIdx, 0), 0);
    vtxShell_.assign(vertices_.v.size(), nullptr);
    edgeUses_.assign(edges_.v.size(), 0);
    faceLoops_.assign(faces_.v.size(), 0);
    radialIn_.assign(edgeTs_.v.size(), 0);
    WalkShells();
    if(ok()) CheckDisksAndVertexUses();
    if(ok() && !is2D_) CheckModel3D();
    if(ok()) CheckPools();
    if(ok()) CheckHash();
    if(ok()) CheckBoxes();
    r_.shells = (int)shells_.size();
    r_.loopTs = (int)loopTs_.size();
    r_.faces = (int)faces_.size();
    r_.edges = (int)edges_.size();
    r_.edgeTs = (int)edgeTs_.size();
    r_.vertices = (int)vertices_.size();
    r_.vertexTs = (int)vertexTs_.size();
    r_.diskTs = (int)diskTs_.size();
    return r_;
  }

private:
  WlzGMModel *m_;
  Report r_;
  bool is2D_ = true, isInt_ = false;
  // Elements reached, marked by their pool slot (checked by Live first).
  struct Marks
  {
    std::vector<char> v;
    size_t n = 0;
    bool insert(WlzGMCore *e)
    {
      if(v[e->idx]) return false;
      v[e->idx] = 1;
      ++n;
      return true;
    }
    bool count(WlzGMCore *e) const { return v[e->idx] != 0; }
    size_t size() const { return n; }
  };
  Marks shells_, loopTs_, faces_, edges_, edgeTs_, vertices_, vertexTs_,
      diskTs_;
  std::vector<WlzGMVertex *> vertexList_;
  std::unordered_map<WlzGMShell *, std::vector<WlzGMVertex *>> shellVtx_;
  std::vector<WlzGMShell *> vtxShell_; // by vertex slot
  std::vector<int> edgeUses_;          // by edge slot
  std::vector<int> faceLoops_;         // by face slot
  std::vector<int> radialIn_;          // by edge use slot
  std::vector<WlzGMEdgeT *> edgeTList_;
  std::vector<WlzGMLoopT *> loopTList_;
  std::vector<WlzGMDiskT *> diskTList_;
  // The radial ring of each direction of each edge, by its least member.
  std::unordered_map<uint64_t, int> dirRing_;

  bool ok() const { return r_.error.empty(); }

  template <typename T>
  std::string Name(const char *kind, T *e)
  {
    std::ostringstream s;
    s << kind << " ";
    if(e) s << e->idx; else s << "(null)";
    return s.str();
  }

  void Fail(const std::string &msg)
  {
    if(r_.error.empty()) r_.error = msg;
  }

  // The element is live, of its kind and in the slot of its pool that its
  // idx names.
  bool Live(WlzGMCore *e, WlzGMElemType type, WlzGMResource &res,
            const char *kind)
  {
    if(e == nullptr)
    {
      Fail(std::string("null ") + kind);
      return false;
    }
    if(e->type != type)
    {
      Fail(Name(kind, e) + ": type " + std::to_string(e->type));
      return false;
    }
    if(e->idx < 0)
    {
      Fail(Name(kind, e) + ": deleted but reachable");
      return false;
    }
    if(e->idx >= res.nextIdx ||
       AlcVectorItemAt(res.vector, (unsigned int)e->idx) != (void *)e)
    {
      Fail(Name(kind, e) + ": not in its pool slot");
      return false;
    }
    return true;
  }

  // Walks a ring through next, checking next->prev at each step and that
  // it closes within the pool's size; the members in ring order.
  template <typename T>
  bool Ring(T *start, int limit, const char *kind, std::vector<T *> *out)
  {
    out->clear();
    T *e = start;
    do
    {
      if(e == nullptr || e->next == nullptr)
      {
        Fail(std::string(kind) + " ring: null link");
        return false;
      }
      if(e->next->prev != e)
      {
        Fail(Name(kind, e) + ": next->prev is not itself");
        return false;
      }
      // Longer than the pool holds: it runs into a cycle that misses start.
      if((int)out->size() > limit)
      {
        Fail(Name(kind, start) + ": ring does not close");
        return false;
      }
      out->push_back(e);
      e = e->next;
    } while(e != start);
    return true;
  }

  static WlzGMVertex *StartVertex(WlzGMEdgeT *e)
  {
    return (e && e->vertexT && e->vertexT->diskT) ? e->vertexT->diskT->vertex
                                                  : nullptr;
  }

  void WalkShells()
  {
    if(m_->child == nullptr)
    {
      if(m_->shellRes.liveCount != 0) Fail("model has no shell but live shells");
      return;
    }
    std::vector<WlzGMShell *> shells;
    if(!Ring(m_->child, m_->shellRes.nextIdx, "shell", &shells)) return;
    for(WlzGMShell *s: shells)
    {
      if(!Live((WlzGMCore *)s, WLZ_GMELM_SHELL, m_->shellRes, "shell")) return;
      shells_.insert((WlzGMCore *)s);
      if(s->parent != m_) return Fail(Name("shell", s) + ": parent");
      static const WlzGMElemType gType[] = {
          WLZ_GMELM_SHELL_G2I, WLZ_GMELM_SHELL_G2D, WLZ_GMELM_SHELL_G3I,
          WLZ_GMELM_SHELL_G3D, WLZ_GMELM_SHELL_G2D, WLZ_GMELM_SHELL_G3D};
      if(!Live(s->geometry.core, gType[m_->type - 1], m_->shellGRes,
               "shell geometry"))
        return;
      if(s->child == nullptr) return Fail(Name("shell", s) + ": no loop use");
      std::vector<WlzGMLoopT *> loops;
      if(!Ring(s->child, m_->loopTRes.nextIdx, "loop use", &loops)) return;
      for(WlzGMLoopT *l: loops)
      {
        if(!Live((WlzGMCore *)l, WLZ_GMELM_LOOPT, m_->loopTRes, "loop use"))
          return;
        if(!loopTs_.insert((WlzGMCore *)l))
          return Fail(Name("loop use", l) + ": in two shells");
        loopTList_.push_back(l);
        if(l->parent != s) return Fail(Name("loop use", l) + ": parent");
        if(is2D_) CheckLoopT2D(l); else CheckLoopT3D(l);
        if(!ok()) return;
        WalkEdgeTs(l, s);
        if(!ok()) return;
      }
    }
  }

  void CheckLoopT2D(WlzGMLoopT *l)
  {
    if(l->opposite != l) Fail(Name("loop use", l) + ": not its own opposite");
    else if(l->face != nullptr) Fail(Name("loop use", l) + ": has a face");
  }

  void CheckLoopT3D(WlzGMLoopT *l)
  {
    if(l->opposite == nullptr || l->opposite == l ||
       l->opposite->opposite != l)
      return Fail(Name("loop use", l) + ": opposite is not an involution");
    if(!Live((WlzGMCore *)l->face, WLZ_GMELM_FACE, m_->faceRes, "face")) return;
    if(l->opposite->face != l->face)
      return Fail(Name("loop use", l) + ": opposite on another face");
    if(l->face->loopT != l && l->face->loopT != l->opposite)
      return Fail(Name("face", l->face) + ": loopT is neither side");
    if(l->opposite->parent != l->parent)
      return Fail(Name("loop use", l) + ": opposite in another shell");
    faces_.insert((WlzGMCore *)l->face);
    if(++faceLoops_[l->face->idx] > 2)
      return Fail(Name("face", l->face) + ": more than two loop uses");
  }

  void WalkEdgeTs(WlzGMLoopT *l, WlzGMShell *s)
  {
    if(l->edgeT == nullptr) return Fail(Name("loop use", l) + ": no edge use");
    std::vector<WlzGMEdgeT *> ets;
    if(!Ring(l->edgeT, m_->edgeTRes.nextIdx, "edge use", &ets)) return;
    for(WlzGMEdgeT *e: ets)
    {
      if(!Live((WlzGMCore *)e, WLZ_GMELM_EDGET, m_->edgeTRes, "edge use"))
        return;
      if(!edgeTs_.insert((WlzGMCore *)e))
        return Fail(Name("edge use", e) + ": in two loops");
      edgeTList_.push_back(e);
      if(e->parent != l) return Fail(Name("edge use", e) + ": parent");
      WlzGMEdgeT *o = e->opposite;
      if(o == nullptr || o == e || o->opposite != e)
        return Fail(Name("edge use", e) + ": opposite is not an involution");
      if(o->edge != e->edge)
        return Fail(Name("edge use", e) + ": opposite of another edge");
      if(!Live((WlzGMCore *)e->edge, WLZ_GMELM_EDGE, m_->edgeRes, "edge"))
        return;
      if(e->edge->edgeT == nullptr || e->edge->edgeT->edge != e->edge)
        return Fail(Name("edge", e->edge) + ": edgeT is not its use");
      edges_.insert((WlzGMCore *)e->edge);
      WlzGMVertexT *vt = e->vertexT;
      if(!Live((WlzGMCore *)vt, WLZ_GMELM_VERTEXT, m_->vertexTRes,
               "vertex use"))
        return;
      if(vt->parent != e) return Fail(Name("vertex use", vt) + ": parent");
      if(!vertexTs_.insert((WlzGMCore *)vt))
        return Fail(Name("vertex use", vt) + ": starts two edge uses");
      if(!Live((WlzGMCore *)vt->diskT, WLZ_GMELM_DISKT, m_->diskTRes, "disk"))
        return;
      WlzGMVertex *v = vt->diskT->vertex;
      if(!Live((WlzGMCore *)v, WLZ_GMELM_VERTEX, m_->vertexRes, "vertex"))
        return;
      if(StartVertex(o) != StartVertex(e->next))
        return Fail(Name("edge use", e) +
                    ": its end is not the start of its next");
      if(StartVertex(o) == v && is2D_)
        return Fail(Name("edge use", e) + ": both ends at one vertex");
      WlzGMShell *&vs = vtxShell_[v->idx];
      if(vs == nullptr)
      {
        vs = s;
        vertices_.insert((WlzGMCore *)v);
        vertexList_.push_back(v);
        shellVtx_[s].push_back(v);
      }
      else if(vs != s)
        return Fail(Name("vertex", v) + ": in two shells");
      if(is2D_) CheckEdgeT2D(e); else CheckEdgeT3D(e);
      if(!ok()) return;
    }
  }

  // In 2D every edge has exactly its two uses, each its own radial.
  void CheckEdgeT2D(WlzGMEdgeT *e)
  {
    if(e->radial != e) return Fail(Name("edge use", e) + ": not its own radial");
    if(e->edge->edgeT != e && e->edge->edgeT != e->opposite)
      return Fail(Name("edge", e->edge) + ": edgeT is neither of two uses");
    if(++edgeUses_[e->edge->idx] > 2)
      Fail(Name("edge", e->edge) + ": more than two uses");
  }

  // A triangle's loop use holds three edge uses; an edge use's opposite
  // runs the other way in the face's other loop use; the radial ring joins
  // uses of one edge that start at one vertex, one ring each way.
  void CheckEdgeT3D(WlzGMEdgeT *e)
  {
    WlzGMEdgeT *o = e->opposite;
    if(e->next == e || e->next->next == e || e->next->next->next != e)
      return Fail(Name("edge use", e) + ": its loop is not a triangle");
    if(o->parent != e->parent->opposite)
      return Fail(Name("edge use", e) + ": opposite not in the other side");
    if(StartVertex(e) == StartVertex(o))
      return Fail(Name("edge use", e) + ": opposite runs the same way");
    WlzGMEdgeT *r = e;
    WlzGMEdgeT *least = e;
    int n = 0;
    do
    {
      if(r == nullptr || r->edge != e->edge)
        return Fail(Name("edge use", e) + ": radial ring leaves its edge");
      if(StartVertex(r) != StartVertex(e))
        return Fail(Name("edge use", e) + ": radial ring runs both ways");
      if(++n > m_->edgeTRes.nextIdx)
        return Fail(Name("edge use", e) + ": radial ring does not close");
      if(r->idx < least->idx) least = r;
      r = r->radial;
    } while(r != e);
    if(++radialIn_[e->radial->idx] > 1)
      return Fail(Name("edge use", e->radial) + ": radial of two uses");
    uint64_t key = (uint64_t)(uint32_t)e->edge->idx << 32 |
                   (uint32_t)StartVertex(e)->idx;
    auto it = dirRing_.emplace(key, least->idx);
    if(!it.second && it.first->second != least->idx)
      return Fail(Name("edge", e->edge) + ": two radial rings one way");
  }

  // Union-find over slots, for fans and pieces.
  struct Sets
  {
    std::vector<int> up;
    explicit Sets(size_t n) : up(n) { for(size_t i = 0; i < n; ++i) up[i] = (int)i; }
    int Find(int x)
    {
      while(up[x] != x) x = up[x] = up[up[x]];
      return x;
    }
    void Join(int a, int b) { up[Find(a)] = Find(b); }
  };

  // 3D rules over the whole model: each face has its two loop uses; each
  // disk is exactly one fan of faces about its vertex (the uses at a vertex
  // joined through the two sides of a face and through radial rings); each
  // shell is one connected piece.
  void CheckModel3D()
  {
    for(WlzGMLoopT *l: loopTList_)
      if(faceLoops_[l->face->idx] != 2)
        return Fail(Name("face", l->face) + ": " +
                    std::to_string(faceLoops_[l->face->idx]) + " loop uses");
    Sets fans(vertexTs_.v.size());
    for(WlzGMEdgeT *e: edgeTList_)
    {
      fans.Join(e->vertexT->idx, e->prev->opposite->vertexT->idx);
      fans.Join(e->vertexT->idx, e->radial->vertexT->idx);
    }
    std::unordered_map<int, WlzGMDiskT *> diskOfFan;
    for(WlzGMDiskT *d: diskTList_)
    {
      int fan = fans.Find(d->vertexT->idx);
      WlzGMVertexT *u = d->vertexT;
      do
      {
        if(fans.Find(u->idx) != fan)
          return Fail(Name("disk", d) + ": holds uses of two fans");
        u = u->next;
      } while(u != d->vertexT);
      if(!diskOfFan.emplace(fan, d).second)
        return Fail(Name("disk", d) + ": its fan is split over two disks");
    }
    // Pieces: loop uses joined through the vertices they run through.
    const size_t nL = loopTs_.v.size();
    Sets pieces(nL + vertices_.v.size());
    for(WlzGMEdgeT *e: edgeTList_)
      pieces.Join(e->parent->idx, (int)nL + StartVertex(e)->idx);
    std::unordered_map<int, WlzGMShell *> shellOfPiece;
    for(WlzGMLoopT *l: loopTList_)
    {
      auto it = shellOfPiece.emplace(pieces.Find(l->idx), l->parent);
      if(!it.second && it.first->second != l->parent)
        return Fail(Name("shell", l->parent) + ": shares a piece with " +
                    Name("shell", it.first->second));
    }
    if(shellOfPiece.size() != shells_.size())
      Fail(std::to_string(shells_.size()) + " shells for " +
           std::to_string(shellOfPiece.size()) + " pieces");
  }

  // Every disk of a reached vertex: its ring closed, its vertex uses all
  // starting edge uses that were reached, at this vertex; in 2D one disk.
  void CheckDisksAndVertexUses()
  {
    Marks usesSeen;
    usesSeen.v.assign(vertexTs_.v.size(), 0);
    for(WlzGMVertex *v: vertexList_)
    {
      std::vector<WlzGMDiskT *> disks;
      if(!Ring(v->diskT, m_->diskTRes.nextIdx, "disk", &disks)) return;
      if(is2D_ && disks.size() != 1)
        return Fail(Name("vertex", v) + ": " + std::to_string(disks.size()) +
                    " disks");
      for(WlzGMDiskT *d: disks)
      {
        if(!Live((WlzGMCore *)d, WLZ_GMELM_DISKT, m_->diskTRes, "disk")) return;
        if(d->vertex != v) return Fail(Name("disk", d) + ": vertex");
        if(!diskTs_.insert((WlzGMCore *)d))
          return Fail(Name("disk", d) + ": in two vertices");
        diskTList_.push_back(d);
        std::vector<WlzGMVertexT *> uses;
        if(!Ring(d->vertexT, m_->vertexTRes.nextIdx, "vertex use", &uses))
          return;
        for(WlzGMVertexT *u: uses)
        {
          if(!Live((WlzGMCore *)u, WLZ_GMELM_VERTEXT, m_->vertexTRes,
                   "vertex use"))
            return;
          if(u->diskT != d) return Fail(Name("vertex use", u) + ": disk");
          if(!vertexTs_.count((WlzGMCore *)u))
            return Fail(Name("vertex use", u) + ": starts no reachable edge use");
          if(!usesSeen.insert((WlzGMCore *)u))
            return Fail(Name("vertex use", u) + ": in two disks");
        }
      }
    }
    if(usesSeen.size() != vertexTs_.size())
      Fail("a vertex use is in no ring of its disk");
  }

  // Each pool: slots hold their own kind with idx s or ~s, the live count
  // is the number of live slots and of live elements reached.
  void CheckPools()
  {
    static const WlzGMElemType vgType[] = {
        WLZ_GMELM_VERTEX_G2I, WLZ_GMELM_VERTEX_G2D, WLZ_GMELM_VERTEX_G3I,
        WLZ_GMELM_VERTEX_G3D, WLZ_GMELM_VERTEX_G2N, WLZ_GMELM_VERTEX_G3N};
    static const WlzGMElemType sgType[] = {
        WLZ_GMELM_SHELL_G2I, WLZ_GMELM_SHELL_G2D, WLZ_GMELM_SHELL_G3I,
        WLZ_GMELM_SHELL_G3D, WLZ_GMELM_SHELL_G2D, WLZ_GMELM_SHELL_G3D};
    struct
    {
      WlzGMResource *res;
      WlzGMElemType type;
      size_t reached;
      const char *kind;
    } const pools[] = {
        {&m_->vertexRes, WLZ_GMELM_VERTEX, vertices_.size(), "vertex"},
        {&m_->vertexTRes, WLZ_GMELM_VERTEXT, vertexTs_.size(), "vertex use"},
        {&m_->vertexGRes, vgType[m_->type - 1], vertices_.size(),
         "vertex geometry"},
        {&m_->diskTRes, WLZ_GMELM_DISKT, diskTs_.size(), "disk"},
        {&m_->edgeRes, WLZ_GMELM_EDGE, edges_.size(), "edge"},
        {&m_->edgeTRes, WLZ_GMELM_EDGET, edgeTs_.size(), "edge use"},
        {&m_->faceRes, WLZ_GMELM_FACE, faces_.size(), "face"},
        {&m_->loopTRes, WLZ_GMELM_LOOPT, loopTs_.size(), "loop use"},
        {&m_->shellRes, WLZ_GMELM_SHELL, shells_.size(), "shell"},
        {&m_->shellGRes, sgType[m_->type - 1], shells_.size(),
         "shell geometry"}};
    for(const auto &p: pools)
    {
      int live = 0;
      for(int s = 0; s < p.res->nextIdx; ++s)
      {
        WlzGMCore *c = (WlzGMCore *)AlcVectorItemAt(p.res->vector,
                                                    (unsigned int)s);
        if(c == nullptr || c->type != p.type || (c->idx != s && c->idx != ~s))
          return Fail(std::string(p.kind) + " slot " + std::to_string(s) +
                      ": type or idx");
        if(c->idx >= 0) ++live;
      }
      if(live != p.res->liveCount)
        return Fail(std::string(p.kind) + ": liveCount " +
                    std::to_string(p.res->liveCount) + ", live slots " +
                    std::to_string(live));
      if((size_t)live != p.reached)
        return Fail(std::string(p.kind) + ": " + std::to_string(live) +
                    " live, " + std::to_string(p.reached) + " reachable");
    }
  }

  static WlzDVertex3 Pos(WlzGMVertex *v)
  {
    WlzDVertex3 p = {0, 0, 0};
    (void)WlzGMVertexGetG3D(v, &p);
    return p;
  }

  void CheckHash()
  {
    Marks inHash;
    inHash.v.assign(vertices_.v.size(), 0);
    for(int b = 0; b < m_->vertexHashSize; ++b)
    {
      WlzGMVertex *prev = nullptr;
      for(WlzGMVertex *v = m_->vertexHash[b]; v; v = v->next)
      {
        if(!Live((WlzGMCore *)v, WLZ_GMELM_VERTEX, m_->vertexRes,
                 "hashed vertex"))
          return;
        if(!inHash.insert((WlzGMCore *)v))
          return Fail(Name("vertex", v) + ": twice in the hash table");
        if(WlzGeomHashVertex3D(Pos(v), 1.0e-6) %
               (unsigned int)m_->vertexHashSize != (unsigned int)b)
          return Fail(Name("vertex", v) + ": in another bucket");
        if(prev && WlzGMVertexCmp3D(prev, Pos(v)) > 0)
          return Fail(Name("vertex", v) + ": chain out of order");
        prev = v;
      }
    }
    for(WlzGMVertex *v: vertexList_)
      if(!inHash.count((WlzGMCore *)v))
        return Fail(Name("vertex", v) + ": not in the hash table");
    if(inHash.size() != vertices_.size())
      Fail("the hash table holds an unreachable vertex");
  }

  // Integer boxes grow by truncated points while positions are rounded, so
  // they may miss a vertex by one.
  void CheckBoxes()
  {
    const double slack = isInt_ ? 1.0 : 0.0;
    for(auto &kv: shellVtx_)
    {
      WlzDBox3 b;
      if(WlzGMShellGetGBB3D(kv.first, &b) != WLZ_ERR_NONE)
        return Fail(Name("shell", kv.first) + ": no box");
      for(WlzGMVertex *v: kv.second)
      {
        WlzDVertex3 p = Pos(v);
        if(p.vtX < b.xMin - slack || p.vtX > b.xMax + slack ||
           p.vtY < b.yMin - slack || p.vtY > b.yMax + slack ||
           p.vtZ < b.zMin - slack || p.vtZ > b.zMax + slack)
          return Fail(Name("vertex", v) + ": outside the box of " +
                      Name("shell", kv.first));
      }
    }
  }
};

inline Report Check(WlzGMModel *m) { return Checker(m).Run(); }

} // namespace wlzgm

#endif // WLZ_TEST_WLZGMCHECKER_H
