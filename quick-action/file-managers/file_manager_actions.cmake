# The actions the file managers offer for images, one row each: the --kind
# value, the title, and an identifier. Every file manager's files are made
# from this table into ${QA_ACTIONS_DIR}.
set(QA_ACTIONS
  "jpg|Convert to JPG|convert-to-jpg"
  "srgb|Convert to sRGB|convert-to-srgb"
  "srgb-jpg|Convert to sRGB .JPG|convert-to-srgb-jpg"
  "grayscale-jpg|Convert to Grayscale .JPG|convert-to-grayscale-jpg"
  "invert|Invert Color|invert-color"
  "convert-color-profile|Convert Color Profile|convert-color-profile")

set(QA_COMMENT "Converts the selected images with Korvi")

function(qa_write_file_manager_actions out)
  file(REMOVE_RECURSE ${out})
  set(dolphin_actions "")
  set(dolphin_sections "")
  set(thunar "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n")
  foreach(row ${QA_ACTIONS})
    string(REPLACE "|" ";" fields "${row}")
    list(GET fields 0 kind)
    list(GET fields 1 title)
    list(GET fields 2 id)
    string(APPEND dolphin_actions "${id};")
    string(APPEND dolphin_sections
      "\n[Desktop Action ${id}]\nName=${title}\nIcon=image-x-generic\n"
      "Exec=korvi-quick-action --kind ${kind} --name \"${title}\" %F\n")
    file(WRITE ${out}/nemo/korvi-${id}.nemo_action
      "[Nemo Action]\nName=Korvi: ${title}\nComment=${QA_COMMENT}\n"
      "Exec=korvi-quick-action --kind ${kind} --name \"${title}\" %F\n"
      "Icon-Name=image-x-generic\nSelection=notnone\nMimetypes=image/*;\n")
    # Nautilus lists local selections one per line; remote ones only as URIs,
    # which the converter refuses with a reason.
    file(WRITE "${out}/nautilus/Korvi/${title}"
      "#!/bin/sh\n# Korvi: ${title}, for the images selected in Nautilus.\nIFS='\n'\nset -f\n"
      "exec korvi-quick-action --kind ${kind} --name '${title}' -- "
      "\${NAUTILUS_SCRIPT_SELECTED_FILE_PATHS:-\$NAUTILUS_SCRIPT_SELECTED_URIS}\n")
    file(CHMOD "${out}/nautilus/Korvi/${title}" FILE_PERMISSIONS
      OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    string(APPEND thunar
      "<action>\n\t<icon>image-x-generic</icon>\n\t<name>${title}</name>\n\t<submenu>Korvi</submenu>\n"
      "\t<unique-id>korvi-quick-action-${id}</unique-id>\n"
      "\t<command>korvi-quick-action --kind ${kind} --name '${title}' %F</command>\n"
      "\t<description>${QA_COMMENT}</description>\n\t<patterns>*</patterns>\n\t<image-files/>\n</action>\n")
  endforeach()
  file(WRITE ${out}/dolphin/korvi-quick-action.desktop
    # Dolphin reads the actions and types of a service menu whatever its
    # type; as an application that is never shown it is also a valid entry.
    "[Desktop Entry]\nType=Application\nNoDisplay=true\nName=Korvi\nExec=korvi-quick-action --help\n"
    "MimeType=image/*;\nX-KDE-Submenu=Korvi\nActions=${dolphin_actions}\n"
    "${dolphin_sections}")
  string(APPEND thunar "</actions>\n")
  file(WRITE ${out}/thunar/uca.xml "${thunar}")
endfunction()
