#include "effects/SwitchImage.h"

#include <algorithm>

#include "backend/NetInfoMgr.h"
#include "engine/Node.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"

namespace {
// The same rule as the screens' cash display: the stored country among the PayPal ones.
bool paypalCountry(ch::Engine& engine) {
    const std::string country = SaveDataManger::of(engine).GetString(Config::sg_country);
    const NetInfoMgr* net = NetInfoMgr::instance(engine);
    return net && std::find(net->paypal_country.begin(), net->paypal_country.end(), country) !=
                      net->paypal_country.end();
}
}  // namespace

void SwitchImage::start() {
    const std::string& picture = paypalCountry(engine()) ? us_image : id_image;
    if (auto* im = node()->image())
        im->picture = picture;
    else if (auto* s = node()->sprite())
        s->picture = picture;
}
