// Frame-by-frame picture loops on a node's image, for as long as the node is shown.
#pragma once
#include <string>
#include <vector>

#include "engine/Behaviour.h"

namespace ch {
class Node;
struct ImagePart;
}  // namespace ch

// Walks imageList, speen seconds a frame, from the first frame again after the last.
class PlayImageAnimation_r1 : public ch::Behaviour {
  public:
    std::vector<std::string> imageList;
    float speen = 0.1f;

    void onEnable() override;

  protected:
    ch::ImagePart* image = nullptr;

  private:
    void playFrom(size_t frame);
};

// The frame loop, fading its group in when shown; HidingImage fades it out and hides it.
class PlayImageAnimation : public PlayImageAnimation_r1 {
  public:
    ch::Node* CanvasGroup = nullptr;  // the node whose canvas group's opacity fades
    float value = 0;
    float yVelocity = 0;

    void onEnable() override;
    void HidingImage();

  private:
    void applyValue();
    void fadeInStep(int left);
    void hideStep(int left);
};
