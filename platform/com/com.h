#pragma once
/* The whole published interface of the component object runtime, for a host or a module. */

#include "platform/com/activation.h"
#include "platform/com/bstr.h"
#include "platform/com/class_factory.h"
#include "platform/com/collection.h"
#include "platform/com/com_types.h"
#include "platform/com/control_site.h"
#include "platform/com/dispatch.h"
#include "platform/com/enum_variant.h"
#include "platform/com/error_info.h"
#include "platform/com/guid.h"
#include "platform/com/hresult.h"
#include "platform/com/property_bag.h"
#include "platform/com/registry.h"
#include "platform/com/type_info.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"
