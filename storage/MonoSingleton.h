// Base of the services that create themselves on first use (NetInfoMgr, NetWorkManager,
// MessageCenterLogic): the one instance of T in an engine, and GetInstance, which makes a
// node named after T under the engine's root and attaches a new T when there is none yet.
#pragma once
#include <string>

#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/OneInstance.h"

template <class T, ch::TypeName Name>
class MonoSingleton : public ch::OneInstance<T, Name> {
  public:
    static T* GetInstance(ch::Engine& engine) {
        if (T* t = ch::OneInstance<T, Name>::instance(engine)) return t;
        // Its awake makes it the instance.
        engine.root().addChild(std::string(Name.view()))->template addBehaviour<T>();
        return ch::OneInstance<T, Name>::instance(engine);
    }
};
