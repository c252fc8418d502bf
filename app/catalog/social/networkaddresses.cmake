# The social networks' outside addresses, build settings of the catalog's logic.
set(VENDALIA_WHATSAPP_SEND_URL "whatsapp://send" CACHE STRING "WhatsApp application send address")
set(VENDALIA_WHATSAPP_CHAT_URL "https://wa.me" CACHE STRING "WhatsApp click-to-chat web address")
set(VENDALIA_WHATSAPP_SHORT_HOST "wa.me" CACHE STRING "WhatsApp click-to-chat short-link host")
set(VENDALIA_FACEBOOK_APP_URL "fb://facewebmodal/f" CACHE STRING "Facebook application web-view address")
set(VENDALIA_FACEBOOK_BASE_URL "https://www.facebook.com/" CACHE STRING "Facebook site base address")
set(VENDALIA_FACEBOOK_DOMAIN "facebook.com" CACHE STRING "Facebook site domain")
set(VENDALIA_INSTAGRAM_APP_URL "instagram://user" CACHE STRING "Instagram application user address")
set(VENDALIA_INSTAGRAM_BASE_URL "https://www.instagram.com/" CACHE STRING "Instagram site base address")
set(VENDALIA_INSTAGRAM_DOMAIN "instagram.com" CACHE STRING "Instagram site domain")
foreach(setting WHATSAPP_SEND_URL WHATSAPP_CHAT_URL WHATSAPP_SHORT_HOST FACEBOOK_APP_URL FACEBOOK_BASE_URL
                FACEBOOK_DOMAIN INSTAGRAM_APP_URL INSTAGRAM_BASE_URL INSTAGRAM_DOMAIN)
  set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/networkaddresses.cpp APPEND PROPERTY COMPILE_DEFINITIONS
               VENDALIA_${setting}="${VENDALIA_${setting}}")
endforeach()
