#pragma once
// UI widgets: the pieces layout files are made of, one header each; this one brings them all:
//   WidgetBase.h  Widget (touches, clicks, enabled and highlighted states)
//   ImageView.h   ImageView        Button.h     Button
//   Text.h        Text             TextAtlas.h  TextAtlas
//   Layout.h      Layout (Panel)   PageView.h   PageView
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/PageView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"
#include "engine/ui/WidgetBase.h"
