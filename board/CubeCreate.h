// The board builder: grid layout and cells, the first board of a game, row numbers and
// markers of new cubes, the links of a rise and the rise itself.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "board/Location.h"
#include "engine/Math.h"
#include "engine/OneInstance.h"

class CubeItem;
namespace ch {
class Node;
}

class CubeCreate : public ch::OneInstance<CubeCreate, "CubeCreate"> {
  public:
    int x_count = 6;
    int y_count = 9;
    float space1 = 0.1f;
    float space2 = 0.2f;
    // The board background: centre and size in world units. Raised a little above the
    // screen's centre so the incoming row keeps a margin at the bottom and the title bar has
    // room at the top.
    ch::Vec2 bgCentre{0, 0.1f};
    ch::Vec2 bgSize{5.4f, 8.0f};
    float cellTextureSize = 1.0f;  // true width of the cell picture
    float cubeBG_w = 0;
    float cube_x = 0;
    float cube_scale_x = 0;
    std::vector<ch::Vec3> initPointList;
    float thisScale = 0;
    bool isFirst = true;
    ch::Node* cubeBG = nullptr;

    void awake() override;
    void onDestroy() override;

    void init();
    void getSize();
    void createCubeItemBg();
    void initCubeItem();
    void newUserInit();
    std::vector<int> getCubeItemNumberList(int y);
    CubeItem* creatOneCubeItem(const Location& location, int number, bool isSave, bool isGold,
                               bool isPuzzle);
    void setNewCubeNumber();
    void addNewCubeItem();

    std::vector<std::pair<Location, Location>> getCanConnect();
    bool haveSameNum(CubeItem* a, CubeItem* b);
    void setAllConnect();

    ch::Vec3 cellPosition(const Location& loc) const;  // spawn point for row -1
    std::string cubeFace(int number) const;  // the face picture of a number (skins applied)
};
