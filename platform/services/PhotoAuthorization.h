#pragma once
// Whether Velora may add videos to the photo library, as the user answered (kept in Settings).

namespace velora::platform {

enum class PhotoAuthorization {
    NotDetermined,  // never asked: the next save asks
    Authorized,
    Denied,
};

}  // namespace velora::platform
