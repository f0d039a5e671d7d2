#pragma once
// Interval actions, one header per family; this one brings them all:
//   ActionMove.h        MoveBy, MoveTo, JumpBy, JumpTo
//   ActionPath.h        BezierBy, BezierTo, PointArray, CardinalSplineTo, CardinalSplineBy
//   ActionRotate.h      RotateTo, RotateBy
//   ActionScale.h       ScaleTo, ScaleBy
//   ActionAppearance.h  FadeTo, FadeIn, FadeOut, TintTo, TintBy, Blink
//   ActionProgress.h    PercentageTarget, ProgressFromTo, ProgressTo
//   ActionComposite.h   DelayTime, Sequence, Spawn, Repeat, RepeatForever, ReverseTime
// The base classes (Action, FiniteTimeAction, ActionInterval) are in Action.h.
#include "engine/actions/ActionAppearance.h"
#include "engine/actions/ActionComposite.h"
#include "engine/actions/ActionMove.h"
#include "engine/actions/ActionPath.h"
#include "engine/actions/ActionProgress.h"
#include "engine/actions/ActionRotate.h"
#include "engine/actions/ActionScale.h"
