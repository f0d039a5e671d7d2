#pragma once
// Every model with each texture the game gives it, placed as the game places it (node
// scale and 3D rotation). The previews (model_preview, contact_sheet) draw from this list.
#include "tools/assetgen/Mesh.h"

namespace gen {

struct ModelView {
  const char* model;
  const char* texture;
  Placement place;
  const char* role;
};

inline constexpr ModelView kModelViews[] = {
    {"1.c3b", "Fuse_B.jpg", {0.8f, 90, 180, 0}, "player 1"},
    {"1.c3b", "planeG.jpg", {0.8f, 90, 180, 0}, "player 2"},
    {"11.c3b", "11hao.jpg", {3.8f, 190, 177, 0}, "player 3"},
    {"3.obj", "Fuselage.jpg", {3, 180, 180, 180}, "fodder"},
    {"3.obj", "Fusela1.jpg", {3, 180, 180, 180}, "fodder"},
    {"2.obj", "mttop.JPG", {1.5f, 0, 180, 0}, "leader"},
    {"2.obj", "tortoise.png", {1.5f, 0, 180, 0}, "leader"},
    {"8.obj", "Fuse_B.jpg", {0.3f, 180, 180, 0}, "leader"},
    {"8.obj", "planeG.jpg", {0.3f, 180, 180, 0}, "leader"},
    {"4hao.obj", "PolyShipPaint.JPG", {1, 180, 180, 90}, "gunship"},
    {"boss2.obj", "BANDERA.JPG", {1, 180, 180, 0}, "boss"},
    {"bossCannon.c3b", "boss.png", {10, 0, 0, 0}, "boss cannon"},
    {"daodan0.obj", "daodan0.png", {0.13f, 0, 0, 0}, "missile"},
    {"coin2.obj", "coin2.jpg", {0.5f, 270, 80, 180}, "coin"},
    {"coin2.obj", "tortoise.png", {0.5f, 270, 80, 180}, "coin"},
    {"footbal.c3b", "footbal.png", {0.4f, 270, 80, 180}, "weapon"},
    {"paodi.obj", "pao.jpg", {0.5f, 90, 0, 0}, "turret base"},
    {"pao1.obj", "paotop.jpg", {0.5f, 90, 0, 0}, "turret head"},
    {"1.c3b", "planeG.jpg", {1, -90, 0, 180}, "loading"},
};

}  // namespace gen
