# PARVELOT_SANITIZER=address builds with AddressSanitizer and UndefinedBehaviorSanitizer,
# PARVELOT_SANITIZER=thread with ThreadSanitizer. Applied to every target of the tree.
set(PARVELOT_SANITIZER "" CACHE STRING "address, thread or empty")

if(PARVELOT_SANITIZER STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(PARVELOT_SANITIZER STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT PARVELOT_SANITIZER STREQUAL "")
  message(FATAL_ERROR "unknown PARVELOT_SANITIZER: ${PARVELOT_SANITIZER}")
endif()
