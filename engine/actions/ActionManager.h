#pragma once
// Steps every running action once a frame (the scheduler calls update() first thing).
// Targets are not retained: a node stops its actions on cleanup and destruction. Actions
// are retained while they run. A frame in steady state allocates nothing.
#include <cstddef>
#include <unordered_map>
#include <vector>

namespace qe {

class Action;
class Node;

class ActionManager {
 public:
  ActionManager();
  ~ActionManager();
  ActionManager(const ActionManager&) = delete;
  ActionManager& operator=(const ActionManager&) = delete;

  // Starts the action on the target; a paused target keeps it waiting.
  void addAction(Action* action, Node* target, bool paused);
  void removeAllActions();
  void removeAllActionsFromTarget(Node* target);
  void removeAction(Action* action);
  void removeActionByTag(int tag, Node* target);
  void removeAllActionsByTag(int tag, Node* target);
  Action* getActionByTag(int tag, const Node* target) const;
  size_t getNumberOfRunningActionsInTarget(const Node* target) const;
  size_t getNumberOfRunningActions() const;

  void pauseTarget(Node* target);
  void resumeTarget(Node* target);
  bool isTargetPaused(const Node* target) const;

  void update(float dt);

 private:
  struct Entry;
  Entry* find(const Node* target) const;
  void removeAt(Entry* e, size_t i);
  void compact();

  std::vector<Entry*> entries_;  // in the order targets first got an action
  std::vector<Entry*> free_;
  std::unordered_map<const Node*, Entry*> byTarget_;
  std::vector<Action*> graveyard_;  // removed while updating, released after the frame
  std::vector<Action*> releasing_;
  Entry* current_ = nullptr;
  bool updating_ = false;
  bool needsCompact_ = false;
  bool hasFresh_ = false;
};

}  // namespace qe
