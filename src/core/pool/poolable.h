#pragma once
// Base of every pooled object: names the pool it belongs to and hears when it is handed out and returned.
#include <string>

#include "engine/scene/component.h"

namespace Vosk::Tools::Pool {

class Poolable : public engine::ComponentOf<Poolable> {
public:
    // Id of the pool this object (and its template) belongs to.
    std::string m_poolId;

    virtual const std::string& GetPoolId() const { return m_poolId; }
    // Called after the object is handed out (already active and a root object).
    virtual void PoolInit() {}
    // Called when the object is returned, before it is deactivated and parked under the pool.
    virtual void PoolRelease() {}

    // Set by the pool when it makes the copy: copies of one id in the order they were made (-1: not a
    // pool's copy).
    int m_copyNumber = -1;
};

}  // namespace Vosk::Tools::Pool
