/*
 * Checks who owns reference-counted objects as they pass through createWithInit, the autorelease
 * pool, RefPtr and Vector. A created object carries one reference that the pool gives up at
 * drain(), so it survives the drain only if something else retained it. The tests drain at chosen
 * points and read the order of destruction from the list that Obj writes to.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Vector.h"

using namespace qe;

namespace {
// Logs its destruction; may auto-release a successor from its destructor.
struct Obj : Ref {
  std::vector<std::string>* gone = nullptr;
  std::string id;
  bool spawnOnDeath = false;
  bool init() { return true; }
  ~Obj() override {
    gone->push_back(id);
    // The successor has the flag at its default of false, so the chain ends after one.
    if (spawnOnDeath) make(*gone, id + "'");
  }
  static Obj* make(std::vector<std::string>& gone, const std::string& id) {
    Obj* o = createWithInit<Obj>();
    // Set after creation because init takes no arguments. The destructor uses this pointer, so an
    // Obj has to be made here, and the list must outlive it.
    o->gone = &gone;
    o->id = id;
    return o;
  }
};
struct Refuses : Ref {
  static inline int alive = 0;
  Refuses() { ++alive; }
  ~Refuses() override { --alive; }
  bool init() { return false; }
};
}  // namespace

TEST(RefTest, AFailedBuildStepGivesNullAndFreesTheObject) {
  const size_t pooled = AutoreleasePool::current().size();
  EXPECT_EQ(createWithInit<Refuses>(), nullptr);
  EXPECT_EQ(Refuses::alive, 0);
  EXPECT_EQ(AutoreleasePool::current().size(), pooled);
}

TEST(RefTest, ThePoolGivesUpTheCreateReferenceAtTheDrainAndLaterObjectsWaitForTheNextOne) {
  AutoreleasePool& pool = AutoreleasePool::current();
  // Clears what earlier code left in the pool, so the drains below act on this test's objects.
  pool.drain();
  std::vector<std::string> gone;
  Obj* kept = Obj::make(gone, "kept");
  kept->retain();
  Obj* dropped = Obj::make(gone, "dropped");
  dropped->spawnOnDeath = true;
  EXPECT_TRUE(pool.contains(kept));
  pool.drain();
  EXPECT_EQ(gone, std::vector<std::string>{"dropped"});  // its successor waits
  EXPECT_EQ(kept->getReferenceCount(), 1u);
  pool.drain();
  EXPECT_EQ(gone, (std::vector<std::string>{"dropped", "dropped'"}));
  kept->release();
  EXPECT_EQ(gone.back(), "kept");
  {
    RefPtr<Obj> a(Obj::make(gone, "held"));
    RefPtr<Obj> b = a;
    // Three references before this: the pool's, a's and b's. The drain leaves two.
    pool.drain();
    EXPECT_EQ(a->getReferenceCount(), 2u);
    a = nullptr;
    EXPECT_EQ(b->getReferenceCount(), 1u);
  }
  EXPECT_EQ(gone.back(), "held");
}

TEST(RefTest, TheVectorRetainsWhatItTakesReleasesWhatItDropsAndKeepsOrder) {
  AutoreleasePool& pool = AutoreleasePool::current();
  std::vector<std::string> gone;
  Obj* a = Obj::make(gone, "a");
  Obj* b = Obj::make(gone, "b");
  Obj* c = Obj::make(gone, "c");
  {
    Vector<Obj*> v{a, b};
    // Inserting at 1 pushes b back, giving a, c, b.
    v.insert(1, c);
    pool.drain();  // now the vector alone holds them
    ASSERT_TRUE(gone.empty());
    EXPECT_EQ(v.at(0), a);
    EXPECT_EQ(v.at(1), c);
    EXPECT_EQ(v.at(2), b);
    {
      Vector<Obj*> copy = v;
      // One reference from each vector, as the pool's is already gone.
      EXPECT_EQ(a->getReferenceCount(), 2u);
      v.eraseObject(c);
      EXPECT_TRUE(gone.empty());  // the copy still holds it
    }
    EXPECT_EQ(gone, std::vector<std::string>{"c"});
    // Walking from the back while erasing the current entry, as the game's registries do.
    for (size_t i = v.size(); i-- > 0;)
      if (v.at(i) == a) v.erase(i);
    EXPECT_EQ(gone, (std::vector<std::string>{"c", "a"}));
    v.replace(0, b);  // by itself: retained before the old reference goes
    EXPECT_EQ(b->getReferenceCount(), 1u);
  }
  EXPECT_EQ(gone, (std::vector<std::string>{"c", "a", "b"}));
}
